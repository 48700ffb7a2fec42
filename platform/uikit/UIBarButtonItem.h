#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/UIBarItem.h"
#include "uikit/UITargetAction.h"

class UIColor;
class UIView;

enum UIBarButtonItemStyle {
  UIBarButtonItemStylePlain = 0,
  UIBarButtonItemStyleBordered = 1,
  UIBarButtonItemStyleDone = 2,
};

enum UIBarButtonSystemItem {
  UIBarButtonSystemItemDone = 0,
  UIBarButtonSystemItemCancel = 1,
  UIBarButtonSystemItemEdit = 2,
  UIBarButtonSystemItemSave = 3,
  UIBarButtonSystemItemAdd = 4,
  UIBarButtonSystemItemFlexibleSpace = 5,
  UIBarButtonSystemItemFixedSpace = 6,
};

// A button of a navigation bar or toolbar: an image, a title or a custom
// view, with an action (sender: the item). The bar shows it as a button whose
// tap runs the action.
class UIBarButtonItem : public UIBarItem {
 public:
  UIBarButtonItem() = default;
  UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                  std::optional<UITargetAction> action = std::nullopt);
  UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::optional<UITargetAction> action = std::nullopt);
  explicit UIBarButtonItem(std::shared_ptr<UIView> customView);
  // A system item; its title is the platform's ("完成", "取消", "编辑",
  // "存储", "+"; spaces have none).
  UIBarButtonItem(UIBarButtonSystemItem systemItem, std::optional<UITargetAction> action = std::nullopt);

  UIBarButtonItemStyle style() const { return style_; }
  const std::shared_ptr<UIView>& customView() const { return customView_; }
  const std::shared_ptr<UIColor>& tintColor() const { return tintColor_; }
  void setTintColor(std::shared_ptr<UIColor> color);
  double width() const { return width_; }
  std::optional<UIBarButtonSystemItem> systemItem() const { return systemItem_; }

  template <class T, class M>
  void setTarget_action(const std::shared_ptr<T>& target, M action) {
    action_ = UITargetAction::make(target, action);
  }
  // Runs the action as a tap would (only when enabled).
  void performAction();

  // Used by the bar that shows the item: told when the item changes.
  void setChangeObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 protected:
  void itemDidChange() override;

 private:
  UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
  std::shared_ptr<UIView> customView_;
  std::shared_ptr<UIColor> tintColor_;
  double width_ = 0;
  std::optional<UIBarButtonSystemItem> systemItem_;
  std::optional<UITargetAction> action_;
  std::function<void()> observer_;
};
