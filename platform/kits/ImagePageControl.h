#pragma once

#include <memory>
#include <vector>

#include "uikit/UIControl.h"

class UIColor;
class UIImage;
class UIImageView;

// A row of page dots drawn with custom images: `dotImage` for the other
// pages and `currentDotImage` for the current one. Without images a dot is a
// round spot in `dotColor` or `currentDotColor`. The dots (image views, one
// per page) sit centred in the bounds, `spacing` points apart.
class ImagePageControl : public UIControl {
 public:
  ImagePageControl();
  explicit ImagePageControl(const CGRect& frame);

  long numberOfPages() const { return pages_; }
  // Negative counts read as 0; the current page is clamped to the new count.
  void setNumberOfPages(long pages);
  long currentPage() const { return current_; }
  // Clamped to the pages.
  void setCurrentPage(long page);

  void setDotImage(std::shared_ptr<UIImage> image);
  void setCurrentDotImage(std::shared_ptr<UIImage> image);
  // Tints of the round dots drawn without images (default: white at alpha
  // 0.5 and white).
  void setDotColor(std::shared_ptr<UIColor> color);
  void setCurrentDotColor(std::shared_ptr<UIColor> color);
  // Hides the control while it has a single page.
  void setHidesForSinglePage(bool hides);

  // The width and height the dots of that many pages need: each dot as wide
  // as its image (the larger of the two images), `spacing` between dots.
  CGSize sizeForNumberOfPages(long pages) const;
  // The dot views, in page order.
  const std::vector<std::shared_ptr<UIImageView>>& dotViews() const { return dots_; }

  void layoutSubviews() override;
  CGSize sizeThatFits(const CGSize& size) const override;

 private:
  CGSize dotSizeShown() const;
  void rebuildDots();
  void updateDots();

  long pages_ = 0;
  long current_ = 0;
  std::shared_ptr<UIImage> dotImage_;
  std::shared_ptr<UIImage> currentDotImage_;
  std::shared_ptr<UIColor> dotColor_;
  std::shared_ptr<UIColor> currentDotColor_;
  bool hidesForSinglePage_ = false;
  double spacing_ = 8;
  CGSize dotSize_{8, 8};
  std::vector<std::shared_ptr<UIImageView>> dots_;
};
