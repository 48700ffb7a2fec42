#pragma once

#include <functional>
#include <memory>

#include "Common/Base/KDBaseViewController.h"
#include "foundation/Subscription.h"
#include "uikit/UITextField.h"

class FormScrollView;
class UIButton;

// The log-in screen: user name, password, "注册" (opens the registration
// form) and "登录". Pushed by every screen that needs a logged-in user; pops
// itself after a log-in, or after a registration it opened, and then runs
// the caller's after-login callback. The portal client stores the user.
class VQLoginViewController : public KDBaseViewController, public UITextFieldDelegate {
 public:
  VQLoginViewController() = default;

  // Run once after the screen popped itself on a log-in or a registration
  // (empty: none).
  const std::function<void()>& loginBlock() const { return loginBlock_; }
  void setLoginBlock(std::function<void()> block) { loginBlock_ = std::move(block); }

  void viewDidLoad() override;

  // The "注册" button: presents a new registration form (nothing while a
  // log-in is in flight).
  void signin(const std::shared_ptr<NSObject>& sender);
  // The "登录" button: checks the fields and logs in (nothing while a
  // log-in is in flight).
  void login(const std::shared_ptr<NSObject>& sender);
  // "RegisterSuccessNotifaction": pops without animation, then the callback.
  void registerSuccess();

  // The form scroll view (made on first use with the view's bounds).
  std::shared_ptr<FormScrollView> scrollView();
  const std::shared_ptr<UITextField>& nameField() const { return nameField_; }
  const std::shared_ptr<UITextField>& passField() const { return passField_; }
  // Whether a log-in request is in flight.
  bool isLoggingIn() const { return loggingIn_; }

 private:
  // Pops this screen when it is the top of its navigation stack, then runs
  // the callback; nothing when the screen is no longer on a stack.
  void popAndRunLoginBlock(bool animated);

  std::shared_ptr<FormScrollView> scrollView_;
  std::shared_ptr<UITextField> nameField_;
  std::shared_ptr<UITextField> passField_;
  std::function<void()> loginBlock_;
  Subscription registerObserver_;
  bool loggingIn_ = false;
};
