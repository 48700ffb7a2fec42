#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

class UIBarButtonItem;
class UIView;

// What a navigation bar shows for one screen: title or title view, left and
// right buttons, the back button the next screen shows.
class UINavigationItem : public NSObject {
 public:
  UINavigationItem() = default;
  explicit UINavigationItem(std::optional<std::string> title) : title_(std::move(title)) {}

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<UIView>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<UIView> view);

  std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
  const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
  const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
  // The button the next screen's bar shows to come back here.
  const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool hides);

  // Used by the bar that shows the item: told when anything changes.
  void setChangeObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  void changed();
  std::optional<std::string> title_;
  std::shared_ptr<UIView> titleView_;
  std::vector<std::shared_ptr<UIBarButtonItem>> left_;
  std::vector<std::shared_ptr<UIBarButtonItem>> right_;
  std::shared_ptr<UIBarButtonItem> back_;
  bool hidesBack_ = false;
  std::function<void()> observer_;
};
