#pragma once

#include <memory>
#include <vector>

#include "uikit/UIView.h"

class UIColor;
class UIImage;
class UITabBar;
class UITabBarItem;

// Hears a person pick a tab.
class UITabBarDelegate {
 public:
  virtual ~UITabBarDelegate() = default;
  virtual void tabBar_didSelectItem(const std::shared_ptr<UITabBar>& tabBar,
                                    const std::shared_ptr<UITabBarItem>& item) {}
};

// A bar of tab items side by side. Each item shows as a button with its image
// (the selected image while selected) over its title, coloured by its title
// attributes for the state (else the tint while selected and grey
// otherwise). A tap on an item selects it and tells the delegate; selecting
// from code tells nobody.
class UITabBar : public UIView {
 public:
  UITabBar();
  explicit UITabBar(const CGRect& frame);
  ~UITabBar() override;

  const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<UITabBarItem>> items);
  std::shared_ptr<UITabBarItem> selectedItem() const { return selected_.lock(); }
  void setSelectedItem(const std::shared_ptr<UITabBarItem>& item);
  std::shared_ptr<UITabBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITabBarDelegate> delegate) { delegate_ = std::move(delegate); }
  void setBarTintColor(std::shared_ptr<UIColor> color);
  void setTintColor(std::shared_ptr<UIColor> color) override;

  // The view showing each item, in item order (laying out first).
  std::vector<std::shared_ptr<UIView>> itemViews();
  // A person taps the item (as a tap on its view does).
  void userSelectItem(const std::shared_ptr<UITabBarItem>& item);

  void layoutSubviews() override;
  CGSize sizeThatFits(const CGSize& size) const override;

 private:
  void rebuild();
  void refresh();
  std::vector<std::shared_ptr<UITabBarItem>> items_;
  std::weak_ptr<UITabBarItem> selected_;
  std::weak_ptr<UITabBarDelegate> delegate_;
  std::shared_ptr<UIColor> barTintColor_;
  std::shared_ptr<UIImage> backgroundImage_;
  std::shared_ptr<class UIImageView> background_;
  std::vector<std::shared_ptr<class UIControl>> buttons_;
  bool dirty_ = true;
};
