#pragma once

#include <memory>

#include "Common/Base/KDBaseViewController.h"
#include "uikit/UITextField.h"

class FormScrollView;
class RadioButton;

// The registration form, presented bare by the log-in screen: nickname, user
// name, e-mail, password, confirmation and sex, with "取消" and "注册". A
// registration the portal accepts (the portal client stores the new user)
// dismisses the form and then posts "RegisterSuccessNotifaction".
class VQSignInViewController : public KDBaseViewController, public UITextFieldDelegate {
 public:
  VQSignInViewController() = default;

  void viewDidLoad() override;

  // Dismisses the form; nothing is sent or posted.
  void cancel(const std::shared_ptr<NSObject>& sender);
  // Checks the fields in order and registers (nothing while a registration
  // is in flight).
  void signin(const std::shared_ptr<NSObject>& sender);

  // The form scroll view (made on first use with the view's bounds).
  std::shared_ptr<FormScrollView> scrollView();
  const std::shared_ptr<UITextField>& nicknameField() const { return nicknameField_; }
  const std::shared_ptr<UITextField>& nameField() const { return nameField_; }
  const std::shared_ptr<UITextField>& emailField() const { return emailField_; }
  const std::shared_ptr<UITextField>& passField() const { return passField_; }
  const std::shared_ptr<UITextField>& confirePassField() const { return confirePassField_; }
  // The first button of the sex group ("男").
  const std::shared_ptr<RadioButton>& sex() const { return sex_; }
  bool isRegistering() const { return registering_; }

 private:
  // Whether the form still shows as presented (not dismissed, nor being dismissed).
  bool isStillPresented() const;

  std::shared_ptr<FormScrollView> scrollView_;
  std::shared_ptr<UITextField> nicknameField_;
  std::shared_ptr<UITextField> nameField_;
  std::shared_ptr<UITextField> emailField_;
  std::shared_ptr<UITextField> passField_;
  std::shared_ptr<UITextField> confirePassField_;
  std::shared_ptr<RadioButton> sex_;
  bool registering_ = false;
};
