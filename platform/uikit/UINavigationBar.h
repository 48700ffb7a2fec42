#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "uikit/NSAttributedString.h"
#include "uikit/UIView.h"

class UIBarButtonItem;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UINavigationItem;

enum UIBarMetrics {
  UIBarMetricsDefault = 0,
  UIBarMetricsLandscapePhone = 1,
};

enum UIBarStyle {
  UIBarStyleDefault = 0,
  UIBarStyleBlack = 1,
};

// The bar at the top of a navigation controller's screens. It shows its top
// item: the title (or title view) in the middle, the left buttons (or a back
// button titled after the item below: its back item's title, else its
// title, else "返回") and the right buttons. Bar button items become
// buttons whose taps run their actions; a tap on the back button runs the
// back action (the navigation controller pops). The back button shows an
// arrow before its title, both in the tint colour; bar button pictures are
// drawn in the tint colour too, and a title view is kept between the buttons.
class UINavigationBar : public UIView {
 public:
  UINavigationBar();
  explicit UINavigationBar(const CGRect& frame);
  ~UINavigationBar() override;

  std::shared_ptr<UINavigationItem> topItem() const;
  std::shared_ptr<UINavigationItem> backItem() const;
  void pushNavigationItem_animated(const std::shared_ptr<UINavigationItem>& item, bool animated);
  std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated);
  void setItems_animated(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated);

  void setBackgroundImage_forBarMetrics(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
  std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
  void setTintColor(std::shared_ptr<UIColor> color) override;
  // Title attributes (font and colour of the title); nothing means the
  // platform's bold 17-point black.
  const std::optional<NSAttributes>& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(std::optional<NSAttributes> attributes);
  UIBarStyle barStyle() const { return barStyle_; }
  // The black style: a black bar with a white title and, unless a tint is
  // set, white buttons.
  void setBarStyle(UIBarStyle style);

  // What the bar shows now (made from the top item at layout).
  std::shared_ptr<UILabel> titleLabel();
  std::shared_ptr<UIView> titleViewShown();
  std::shared_ptr<UIButton> backButton();
  std::vector<std::shared_ptr<UIView>> leftItemViews();
  std::vector<std::shared_ptr<UIView>> rightItemViews();

  // Run by the back button.
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

  void layoutSubviews() override;
  CGSize sizeThatFits(const CGSize& size) const override;

 private:
  void observe(const std::shared_ptr<UINavigationItem>& item);
  void contentChanged();
  void rebuild();
  std::shared_ptr<UIView> viewForItem(const std::shared_ptr<UIBarButtonItem>& item);

  std::vector<std::shared_ptr<UINavigationItem>> items_;
  std::map<int, std::shared_ptr<UIImage>> backgrounds_;
  std::shared_ptr<UIColor> barTintColor_;
  bool tintSet_ = false;  // a tint was given to the bar itself
  std::optional<NSAttributes> titleAttributes_;
  UIBarStyle barStyle_ = UIBarStyleDefault;
  std::function<void()> backAction_;

  bool dirty_ = true;
  std::shared_ptr<UIImageView> background_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIView> titleView_;
  double titleViewWidth_ = 0;  // the title view's own width, before it is fitted
  std::shared_ptr<UIButton> backButton_;
  std::vector<std::shared_ptr<UIView>> left_;
  std::vector<std::shared_ptr<UIView>> right_;
};
