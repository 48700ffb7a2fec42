#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

class UIActionSheet;
class UIView;
class UIWindow;

// Hears the answer to an action sheet.
class UIActionSheetDelegate {
 public:
  virtual ~UIActionSheetDelegate() = default;
  virtual void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) {}
  virtual void actionSheet_willDismissWithButtonIndex(const std::shared_ptr<UIActionSheet>& sheet,
                                                      long buttonIndex) {}
  virtual void actionSheet_didDismissWithButtonIndex(const std::shared_ptr<UIActionSheet>& sheet,
                                                     long buttonIndex) {}
  virtual void actionSheetCancel(const std::shared_ptr<UIActionSheet>& sheet) {}
  virtual void willPresentActionSheet(const std::shared_ptr<UIActionSheet>& sheet) {}
  virtual void didPresentActionSheet(const std::shared_ptr<UIActionSheet>& sheet) {}
};

enum UIActionSheetStyle {
  UIActionSheetStyleAutomatic = -1,
  UIActionSheetStyleDefault = 0,
  UIActionSheetStyleBlackTranslucent = 1,
  UIActionSheetStyleBlackOpaque = 2,
};

// A sheet of choices from the bottom of the screen: the destructive button
// first (when there is one), then the other buttons, then the cancel button
// last, as the platform orders them. Shown sheets are listed and answered
// by button index like alerts.
class UIActionSheet : public NSObject {
 public:
  UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);
  UIActionSheet();

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  UIActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

  long addButtonWithTitle(const std::string& title);
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  std::string buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }
  long destructiveButtonIndex() const { return destructiveIndex_; }
  void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
  long firstOtherButtonIndex() const;

  // Shows the sheet over the view (held weakly, for where it shows).
  void showInView(const std::shared_ptr<UIView>& view);
  bool isVisible() const { return visible_; }
  // While visible: the view it shows over and that view's window (nullptr
  // when gone or not in a window); nullptr once dismissed.
  std::shared_ptr<UIView> shownInView() const;
  std::shared_ptr<UIWindow> window() const;
  // Answers the sheet as if that button were tapped (clicked, will and did dismiss).
  void clickButtonAtIndex(long index);
  void dismissWithClickedButtonIndex_animated(long index, bool animated);

  static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets();
  static void resetForTesting();

 private:
  void remove(long index, bool clicked);
  std::optional<std::string> title_;
  std::weak_ptr<UIActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  long destructiveIndex_ = -1;
  long tag_ = 0;
  UIActionSheetStyle style_ = UIActionSheetStyleAutomatic;
  bool visible_ = false;
  std::weak_ptr<UIView> shownIn_;
};
