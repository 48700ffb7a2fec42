/*
 * Builds bar button items from an image, a title, a custom view or a system item, and runs their
 * target-action with the item as sender. Inherited UIBarItem setters call the overridden
 * itemDidChange, which forwards to the observer that a showing bar installs; during construction
 * no observer is set yet, so those calls reach nobody.
 */
#include "uikit/UIBarButtonItem.h"

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UIView.h"

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                 std::optional<UITargetAction> action)
    : style_(style), action_(std::move(action)) {
  UIBarItem::setImage(std::move(image));
}

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::optional<UITargetAction> action)
    : style_(style), action_(std::move(action)) {
  UIBarItem::setTitle(std::move(title));
}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem, std::optional<UITargetAction> action)
    : systemItem_(systemItem), action_(std::move(action)) {
  // Done and Save also switch the style to Done; the other items keep Plain, and the two space
  // items get no title.
  switch (systemItem) {
    case UIBarButtonSystemItemDone:
      style_ = UIBarButtonItemStyleDone;
      UIBarItem::setTitle(std::string("完成"));
      break;
    case UIBarButtonSystemItemCancel:
      UIBarItem::setTitle(std::string("取消"));
      break;
    case UIBarButtonSystemItemEdit:
      UIBarItem::setTitle(std::string("编辑"));
      break;
    case UIBarButtonSystemItemSave:
      style_ = UIBarButtonItemStyleDone;
      UIBarItem::setTitle(std::string("存储"));
      break;
    case UIBarButtonSystemItemAdd:
      UIBarItem::setTitle(std::string("+"));
      break;
    case UIBarButtonSystemItemFlexibleSpace:
    case UIBarButtonSystemItemFixedSpace:
      break;
  }
}

void UIBarButtonItem::setTintColor(std::shared_ptr<UIColor> color) {
  tintColor_ = std::move(color);
  itemDidChange();
}

void UIBarButtonItem::performAction() {
  if (!isEnabled() || !action_) return;
  // shared_from_this needs the item to already be owned by a shared_ptr.
  auto self = std::static_pointer_cast<NSObject>(shared_from_this());
  auto action = *action_;  // the action may replace the item's action
  action.invoke(self);
}

void UIBarButtonItem::itemDidChange() {
  if (observer_) {
    // Copied first, so an observer that replaces itself does not destroy the function while it
    // runs.
    auto observer = observer_;
    observer();
  }
}
