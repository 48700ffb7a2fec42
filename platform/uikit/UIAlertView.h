#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

class UIAlertView;

// Hears the answer to an alert.
class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  virtual void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {}
  virtual void alertView_willDismissWithButtonIndex(const std::shared_ptr<UIAlertView>& alertView,
                                                    long buttonIndex) {}
  virtual void alertView_didDismissWithButtonIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {}
  virtual void alertViewCancel(const std::shared_ptr<UIAlertView>& alertView) {}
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
// by button index, which tells the delegate (clicked, will dismiss, did
// dismiss) and takes it away.
class UIAlertView : public NSObject {
 public:
  UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
              std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);
  UIAlertView();

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
  std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  UIAlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(UIAlertViewStyle style) { style_ = style; }

  // Appends a button; answers its index.
  long addButtonWithTitle(const std::string& title);
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  // The title at an index ("" past the end).
  std::string buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  // -1 without a cancel button.
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }
  long firstOtherButtonIndex() const;

  // Shows the alert (listed among the visible alerts).
  void show();
  bool isVisible() const { return visible_; }
  // Answers the alert as if that button were tapped: the delegate hears
  // clicked, then will and did dismiss. Ignored when not visible or when the
  // index is not a button's.
  void clickButtonAtIndex(long index);
  // Takes the alert away as if the button were tapped, without "clicked".
  void dismissWithClickedButtonIndex_animated(long index, bool animated);

  // Shown alerts, oldest first.
  static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
  static void resetForTesting();

 private:
  void remove(long index, bool clicked);
  std::optional<std::string> title_;
  std::optional<std::string> message_;
  std::weak_ptr<UIAlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  long tag_ = 0;
  UIAlertViewStyle style_ = UIAlertViewStyleDefault;
  bool visible_ = false;
};
