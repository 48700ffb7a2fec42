#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "uikit/UIControl.h"

class UIColor;
class UIFont;
class UIImage;
class UIImageView;
class UILabel;

enum UIButtonType {
  UIButtonTypeCustom = 0,
  UIButtonTypeSystem = 1,
  UIButtonTypeDetailDisclosure = 2,
  UIButtonTypeInfoLight = 3,
  UIButtonTypeInfoDark = 4,
  UIButtonTypeContactAdd = 5,
  UIButtonTypeRoundedRect = UIButtonTypeSystem,
};

// A button: a title, an image and a background image per control state
// (a state without its own value shows the normal state's). Its title label
// and image view are real subviews placed by layoutSubviews: image then
// title, side by side, aligned by the content alignments and moved by the
// edge insets.
class UIButton : public UIControl {
 public:
  UIButton();
  explicit UIButton(const CGRect& frame);
  explicit UIButton(UIButtonType type);
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

  void setTitle_forState(std::optional<std::string> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  std::optional<std::string> currentTitle() const;
  void setTitleColor_forState(std::shared_ptr<UIColor> color, unsigned state);
  std::shared_ptr<UIColor> titleColorForState(unsigned state) const;
  std::shared_ptr<UIColor> currentTitleColor() const;
  void setImage_forState(std::shared_ptr<UIImage> image, unsigned state);
  std::shared_ptr<UIImage> imageForState(unsigned state) const;
  std::shared_ptr<UIImage> currentImage() const;
  void setBackgroundImage_forState(std::shared_ptr<UIImage> image, unsigned state);
  std::shared_ptr<UIImage> backgroundImageForState(unsigned state) const;
  std::shared_ptr<UIImage> currentBackgroundImage() const;

  // The label showing the current title (font: system 15 by default).
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  // The view showing the current image.
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }
  // The view showing the current background image (stretched over the bounds).
  std::shared_ptr<UIImageView> backgroundImageView() const { return backgroundView_; }

  UIEdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(UIEdgeInsets insets);
  // The glow under the finger of a highlighted button is not drawn here (the
  // button still shows its highlighted state), so this stores nothing.
  void setShowsTouchWhenHighlighted(bool) {}

  // The rectangles layoutSubviews uses.
  CGRect contentRectForBounds(const CGRect& bounds) const;
  CGRect imageRectForContentRect(const CGRect& contentRect) const;
  CGRect titleRectForContentRect(const CGRect& contentRect) const;

  void layoutSubviews() override;
  // An aspect-fit or aspect-fill button draws its image so, in the image's
  // own proportions, where the image is squeezed into the button.
  void setContentMode(UIViewContentMode mode) override;
  CGSize sizeThatFits(const CGSize& size) const override;
  CGSize intrinsicContentSize() const override;
  void setTintColor(std::shared_ptr<UIColor> color) override;
  std::string description() const override;

 protected:
  void stateDidChange() override;

 private:
  void setUp();
  void updateContent();
  // A title coloured by the tint takes the tint of where the button now is.
  void didMoveToSuperview() override { updateContent(); }
  void didMoveToWindow() override { updateContent(); }
  CGSize titleSize() const;
  CGSize imageSize() const;

  UIButtonType type_ = UIButtonTypeCustom;
  std::map<unsigned, std::optional<std::string>> titles_;
  std::map<unsigned, std::shared_ptr<UIColor>> titleColors_;
  std::map<unsigned, std::shared_ptr<UIImage>> images_;
  std::map<unsigned, std::shared_ptr<UIImage>> backgrounds_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIImageView> backgroundView_;
  UIEdgeInsets contentInsets_{};
  UIEdgeInsets titleInsets_{};
  UIEdgeInsets imageInsets_{};
};
