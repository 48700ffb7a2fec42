/*
 * Stores what a navigation bar shows for one screen; each setter saves its value and then calls
 * changed, which runs the single observer set by the bar showing the item. The one-button setters
 * replace the whole left or right list.
 */
#include "uikit/UINavigationItem.h"

#include "uikit/UIBarButtonItem.h"
#include "uikit/UIView.h"

void UINavigationItem::changed() {
  if (observer_) {
    // Called through a copy, so the observer may replace or clear observer_ during the call
    // without destroying the function that is running.
    auto observer = observer_;
    observer();
  }
}

void UINavigationItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
  titleView_ = std::move(view);
  changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
  return left_.empty() ? nullptr : left_.front();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  left_.clear();
  // A null item empties the list.
  if (item) left_.push_back(std::move(item));
  changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  right_.clear();
  if (item) right_.push_back(std::move(item));
  changed();
}

void UINavigationItem::setHidesBackButton(bool hides) {
  hidesBack_ = hides;
  changed();
}
