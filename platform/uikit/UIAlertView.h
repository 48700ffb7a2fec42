#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/ButtonListDialog.h"

class UIAlertView;

// Hears the answer to an alert.
class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  virtual void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {}
  virtual void alertView_willDismissWithButtonIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {}
  virtual void alertView_didDismissWithButtonIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {}
  virtual void willPresentAlertView(const std::shared_ptr<UIAlertView>& alertView) {}
  virtual void didPresentAlertView(const std::shared_ptr<UIAlertView>& alertView) {}
};

enum UIAlertViewStyle {
  UIAlertViewStyleDefault = 0,
  UIAlertViewStyleSecureTextInput = 1,
  UIAlertViewStylePlainTextInput = 2,
  UIAlertViewStyleLoginAndPasswordInput = 3,
};

// A system alert: title, message and buttons (the cancel button first, index
// 0, then the others in order). Shown alerts are listed (visibleAlerts, the
// newest last) and kept alive until answered; a test or a person answers one
// by button index (clickButtonAtIndex), which tells the delegate (clicked,
// will dismiss, did dismiss) and takes it away.
class UIAlertView : public ButtonListDialog<UIAlertView, UIAlertViewDelegate> {
 public:
  UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
              std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);
  UIAlertView();

  const std::optional<std::string>& message() const { return message_; }

  // Shows the alert (listed among the visible alerts).
  void show() { present(); }

  // Shown alerts, oldest first.
  static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts() { return shownDialogs(); }

 private:
  friend class ButtonListDialog<UIAlertView, UIAlertViewDelegate>;
  using Self = const std::shared_ptr<UIAlertView>&;
  static void willPresent(UIAlertViewDelegate& d, Self alert) { d.willPresentAlertView(alert); }
  static void didPresent(UIAlertViewDelegate& d, Self alert) { d.didPresentAlertView(alert); }
  static void clicked(UIAlertViewDelegate& d, Self alert, long i) { d.alertView_clickedButtonAtIndex(alert, i); }
  static void willDismiss(UIAlertViewDelegate& d, Self alert, long i) {
    d.alertView_willDismissWithButtonIndex(alert, i);
  }
  static void didDismiss(UIAlertViewDelegate& d, Self alert, long i) {
    d.alertView_didDismissWithButtonIndex(alert, i);
  }
  void afterHiding() {}

  std::optional<std::string> message_;
};
