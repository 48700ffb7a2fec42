#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"
#include "account/UserInfoEditDelegate.h"
#include "uikit/UITextField.h"

class FormScrollView;
class UIBarButtonItem;

// The one-field editor of the nickname (code 0), e-mail (1) or referrer (4),
// presented as the root of its own navigation controller. "保存" sends the
// field to the portal's profile update and, once accepted, tells the
// delegate and dismisses the editor.
class VQUserInfoEditViewController : public KDBaseViewController, public UITextFieldDelegate {
 public:
  VQUserInfoEditViewController() = default;

  // The user id sent as "uid" (left out when absent).
  const std::optional<std::string>& uid() const { return uid_; }
  void setUid(std::optional<std::string> uid) { uid_ = std::move(uid); }
  // The current value, shown at first; "保存" stays off while the field holds it.
  const std::optional<std::string>& value() const { return value_; }
  void setValue(std::optional<std::string> value) { value_ = std::move(value); }
  long type() const { return type_; }
  void setType(long type) { type_ = type; }
  std::shared_ptr<UserInfoEditDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UserInfoEditDelegate> delegate) { delegate_ = std::move(delegate); }

  // The form scroll view (made on first use with the view's bounds).
  std::shared_ptr<FormScrollView> scrollView();
  const std::shared_ptr<UITextField>& textFiled() const { return textFiled_; }
  // Whether an update is in flight.
  bool isSaving() const { return saving_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Every editing event of the field: "保存" on exactly when the text is
  // non-empty and differs from the value.
  void valueChanged(const std::shared_ptr<NSObject>& sender);
  // Dismisses the editor; nothing is sent.
  void cancel(const std::shared_ptr<NSObject>& sender);
  // Sends the field (nothing while an update is in flight).
  void save(const std::shared_ptr<NSObject>& sender);

  // The portal's field key of a code: "truename", "email" or "question";
  // nothing for the codes this editor does not edit.
  static std::optional<std::string> fieldKeyForType(long type);

 private:
  bool isStillPresented() const;

  std::optional<std::string> uid_;
  std::optional<std::string> value_;
  long type_ = UserInfoEditFieldNickname;
  std::weak_ptr<UserInfoEditDelegate> delegate_;
  std::shared_ptr<FormScrollView> scrollView_;
  std::shared_ptr<UITextField> textFiled_;
  bool saving_ = false;
};
