#pragma once

#include <memory>
#include <string>

#include "uikit/UIControl.h"

class UIImage;
class UIImageView;
class UILabel;

// A square icon over a one-line label; pressed, it shows `highligthImage`
// (spelled so) and greys its label.
class CustomButton : public UIControl {
 public:
  CustomButton();
  explicit CustomButton(const CGRect& frame);
  // The label shows the title at once; the icon shows nothing until the
  // first change of the pressed state.
  CustomButton(const CGRect& frame, const std::string& title, std::shared_ptr<UIImage> image,
               std::shared_ptr<UIImage> selectedImage);

  // Sets the label's text.
  void updateTitle(const std::string& title);
  void setHighlighted(bool highlighted) override;

  const std::shared_ptr<UIImageView>& icon() const { return icon_; }
  const std::shared_ptr<UILabel>& lb() const { return lb_; }
  const std::shared_ptr<UIImage>& normalImage() const { return normalImage_; }
  void setNormalImage(std::shared_ptr<UIImage> image) { normalImage_ = std::move(image); }
  const std::shared_ptr<UIImage>& highligthImage() const { return highligthImage_; }
  void setHighligthImage(std::shared_ptr<UIImage> image) { highligthImage_ = std::move(image); }

 private:
  void setUp();

  std::shared_ptr<UIImageView> icon_;
  std::shared_ptr<UILabel> lb_;
  std::shared_ptr<UIImage> normalImage_;
  std::shared_ptr<UIImage> highligthImage_;
};
