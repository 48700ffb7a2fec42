#pragma once

#include <memory>

#include "uikit/UIControl.h"

class UIImage;
class UIImageView;

// An icon-only control showing one of three images: normal, pressed
// (`highligthImage`, spelled so) and selected. Its tag tells its owner which
// item it is.
class CustomBarItem : public UIControl {
 public:
  CustomBarItem();
  explicit CustomBarItem(const CGRect& frame);
  // Keeps the images and the tag; the icon shows nothing until the first
  // state change.
  CustomBarItem(const CGRect& frame, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> pressImage,
                std::shared_ptr<UIImage> selectedImage, long tag);

  void setHighlighted(bool highlighted) override;
  void setSelected(bool selected) override;

  const std::shared_ptr<UIImageView>& icon() const { return icon_; }
  const std::shared_ptr<UIImage>& normalImage() const { return normalImage_; }
  void setNormalImage(std::shared_ptr<UIImage> image) { normalImage_ = std::move(image); }
  const std::shared_ptr<UIImage>& highligthImage() const { return highligthImage_; }
  void setHighligthImage(std::shared_ptr<UIImage> image) { highligthImage_ = std::move(image); }
  const std::shared_ptr<UIImage>& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<UIImage> image) { selectedImage_ = std::move(image); }

 private:
  void setUp();

  std::shared_ptr<UIImageView> icon_;
  std::shared_ptr<UIImage> normalImage_;
  std::shared_ptr<UIImage> highligthImage_;
  std::shared_ptr<UIImage> selectedImage_;
};
