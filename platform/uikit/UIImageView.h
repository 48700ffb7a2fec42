#pragma once

#include <memory>
#include <vector>

#include "uikit/UIView.h"

class UIImage;

// Shows an image (or, while highlighted, the highlighted image), placed by
// its content mode. An animated image, or the animation images while
// animating, step through their frames on the run loop's clock. Takes no
// touches by default.
class UIImageView : public UIView {
 public:
  UIImageView();
  explicit UIImageView(const CGRect& frame);
  // A view the size of the image.
  explicit UIImageView(std::shared_ptr<UIImage> image);
  UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage);

  const std::shared_ptr<UIImage>& image() const { return image_; }
  virtual void setImage(std::shared_ptr<UIImage> image);
  const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<UIImage> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // Frame animation.
  void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images);
  double animationDuration() const;
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  void setAnimationRepeatCount(long count) { repeatCount_ = count; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;

  // The picture shown now (frame of an animation at the run loop's time,
  // else the highlighted or normal image).
  std::shared_ptr<UIImage> displayedImage() const;

  CGSize sizeThatFits(const CGSize& size) const override;
  CGSize intrinsicContentSize() const override;
  std::string description() const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;

 private:
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIImage> highlightedImage_;
  bool highlighted_ = false;
  double imageSetAt_ = 0;
  std::vector<std::shared_ptr<UIImage>> animationImages_;
  double animationDuration_ = 0;
  long repeatCount_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
};
