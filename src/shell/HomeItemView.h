#pragma once

#include <memory>
#include <string>

#include "uikit/UIControl.h"

class UIImage;
class UIImageView;
class UILabel;

// One item of the home page's service grid: a square icon with its title
// under it. The icon shows highligthImage while the item is pressed and
// normalImage otherwise; it takes a picture only when the highlight is set.
class HomeItemView : public UIControl {
 public:
  HomeItemView();
  explicit HomeItemView(const CGRect& frame);
  // The frame, then the label's text and both pictures.
  HomeItemView(const CGRect& frame, const std::string& title, std::shared_ptr<UIImage> image,
               std::shared_ptr<UIImage> selectedImage);

  const std::shared_ptr<UIImageView>& icon() const { return icon_; }
  void setIcon(std::shared_ptr<UIImageView> icon) { icon_ = std::move(icon); }
  const std::shared_ptr<UILabel>& lb() const { return lb_; }
  void setLb(std::shared_ptr<UILabel> lb) { lb_ = std::move(lb); }
  const std::shared_ptr<UIImage>& normalImage() const { return normalImage_; }
  void setNormalImage(std::shared_ptr<UIImage> image) { normalImage_ = std::move(image); }
  // The pressed picture (the name spelled so).
  const std::shared_ptr<UIImage>& highligthImage() const { return highligthImage_; }
  void setHighligthImage(std::shared_ptr<UIImage> image) { highligthImage_ = std::move(image); }

  // The base behaviour, then the icon's picture for the new state.
  void setHighlighted(bool highlighted) override;

 private:
  void commonInit();

  std::shared_ptr<UIImageView> icon_;
  std::shared_ptr<UILabel> lb_;
  std::shared_ptr<UIImage> normalImage_;
  std::shared_ptr<UIImage> highligthImage_;
};
