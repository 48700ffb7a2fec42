#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/ButtonListDialog.h"

class UIActionSheet;
class UIView;
class UIWindow;

// Hears the answer to an action sheet.
class UIActionSheetDelegate {
 public:
  virtual ~UIActionSheetDelegate() = default;
  virtual void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) {}
  virtual void actionSheet_willDismissWithButtonIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) {}
  virtual void actionSheet_didDismissWithButtonIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) {}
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
class UIActionSheet : public ButtonListDialog<UIActionSheet, UIActionSheetDelegate> {
 public:
  UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);
  UIActionSheet();

  long destructiveButtonIndex() const { return destructiveIndex_; }
  long firstOtherButtonIndex() const;

  // Shows the sheet over the view (held weakly, for where it shows).
  void showInView(const std::shared_ptr<UIView>& view);
  // While visible: the view it shows over and that view's window (nullptr
  // when gone or not in a window); nullptr once dismissed.
  std::shared_ptr<UIView> shownInView() const;
  std::shared_ptr<UIWindow> window() const;

  // Shown sheets, oldest first.
  static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets() { return shownDialogs(); }

 private:
  friend class ButtonListDialog<UIActionSheet, UIActionSheetDelegate>;
  using Self = const std::shared_ptr<UIActionSheet>&;
  static void willPresent(UIActionSheetDelegate& d, Self sheet) { d.willPresentActionSheet(sheet); }
  static void didPresent(UIActionSheetDelegate& d, Self sheet) { d.didPresentActionSheet(sheet); }
  static void clicked(UIActionSheetDelegate& d, Self sheet, long i) { d.actionSheet_clickedButtonAtIndex(sheet, i); }
  static void willDismiss(UIActionSheetDelegate& d, Self sheet, long i) {
    d.actionSheet_willDismissWithButtonIndex(sheet, i);
  }
  static void didDismiss(UIActionSheetDelegate& d, Self sheet, long i) {
    d.actionSheet_didDismissWithButtonIndex(sheet, i);
  }
  void afterHiding() { shownIn_.reset(); }

  long destructiveIndex_ = -1;
  std::weak_ptr<UIView> shownIn_;
};
