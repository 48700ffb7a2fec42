/*
 * Edits one profile value (nickname, e-mail or referrer, chosen by type_) in a single text field
 * inside a FormScrollView, and sends it through the portal's profile update. uid_, value_, type_
 * and the delegate must be set before the view loads. viewDidLoad fills the field from value_,
 * viewWillAppear titles the screen by type_ and focuses the field, and valueChanged keeps "保存" in
 * step with the text. save posts the uid and the text under the type's portal key. The reply tells
 * the delegate and dismisses the editor only if it is still presented.
 */
#include "account/VQUserInfoEditViewController.h"

#include "account/AccountForm.h"
#include "graphics/UIColor.h"
#include "kits/FormScrollView.h"
#include "kits/ProgressHUD.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIWindow.h"

// For example, the referrer code maps to "question". Sex, password and other codes map to nothing,
// so save would then send only uid.
std::optional<std::string> VQUserInfoEditViewController::fieldKeyForType(long type) {
  switch (type) {
    case UserInfoEditFieldNickname:
      return "truename";
    case UserInfoEditFieldEmail:
      return "email";
    case UserInfoEditFieldReferee:
      return "question";
    default:
      return std::nullopt;
  }
}

std::shared_ptr<FormScrollView> VQUserInfoEditViewController::scrollView() {
  // The scroll view is made once, sized to the view's bounds at the first call; viewDidLoad makes
  // that call.
  if (!scrollView_) scrollView_ = std::make_shared<FormScrollView>(view()->bounds());
  return scrollView_;
}

void VQUserInfoEditViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  view()->setBackgroundColor(AccountForm::editorBackgroundColor());
  setAutomaticallyAdjustsScrollViewInsets(false);
  setEdgesForExtendedLayout(UIRectEdgeNone);
  auto form = scrollView();
  view()->addSubview(form);

  auto me = self<VQUserInfoEditViewController>();
  const double W = view()->bounds().size.width;
  // The field spans the view's full width and sits 10 points below the top of the scroll view.
  textFiled_ = std::make_shared<UITextField>(CGRectMake(0, 10, W, 30));
  textFiled_->setBackgroundColor(UIColor::whiteColor());
  textFiled_->setBorderStyle(UITextBorderStyleNone);
  textFiled_->setClearButtonMode(UITextFieldViewModeAlways);
  textFiled_->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
  textFiled_->setText(value_.value_or(""));
  textFiled_->addTarget_action_forControlEvents(me, &VQUserInfoEditViewController::valueChanged,
                                                UIControlEventAllEditingEvents);
  form->addSubview(textFiled_);
}

// This relies on textFiled_, which viewDidLoad has created by now.
void VQUserInfoEditViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  auto me = self<VQUserInfoEditViewController>();
  switch (type_) {
    case UserInfoEditFieldNickname:
      setTitle(std::string("昵称"));
      break;
    case UserInfoEditFieldEmail:
      setTitle(std::string("邮箱"));
      break;
    case UserInfoEditFieldReferee:
      setTitle(std::string("推荐人"));
      // Only the referrer gets a placeholder; its starting value is always empty.
      textFiled_->setPlaceholder(std::string("请输入推荐人姓名或者手机号码"));
      break;
    default:
      break;
  }
  auto cancelItem = std::make_shared<UIBarButtonItem>(std::string("取消"), UIBarButtonItemStylePlain);
  cancelItem->setTarget_action(me, &VQUserInfoEditViewController::cancel);
  cancelItem->setTintColor(UIColor_QELA::mainColor());
  navigationItem()->setLeftBarButtonItem(cancelItem);

  auto saveItem = std::make_shared<UIBarButtonItem>(std::string("保存"), UIBarButtonItemStylePlain);
  saveItem->setTarget_action(me, &VQUserInfoEditViewController::save);
  saveItem->setTintColor(AccountForm::saveTintColor());
  // "保存" starts off on each appearance and only valueChanged turns it on.
  saveItem->setEnabled(false);
  navigationItem()->setRightBarButtonItem(saveItem);

  textFiled_->becomeFirstResponder();
}

void VQUserInfoEditViewController::valueChanged(const std::shared_ptr<NSObject>&) {
  auto saveItem = navigationItem()->rightBarButtonItem();
  if (!saveItem || !textFiled_) return;
  const std::string& text = textFiled_->text();
  // With value "Tom", the text "Tom" or an empty field keeps "保存" off, and "Tom2" turns it on.
  saveItem->setEnabled(!text.empty() && text != value_.value_or(""));
}

void VQUserInfoEditViewController::cancel(const std::shared_ptr<NSObject>&) {
  dismissViewControllerAnimated_completion(true, nullptr);
}

// Without a presenting controller the editor is already gone. Inside a navigation controller, as
// when the profile presents it, the wrapper's dismissal is what counts.
bool VQUserInfoEditViewController::isStillPresented() const {
  if (!presentingViewController()) return false;
  auto nav = navigationController();
  return nav ? !nav->isBeingDismissed() : !isBeingDismissed();
}

void VQUserInfoEditViewController::save(const std::shared_ptr<NSObject>&) {
  if (saving_ || !textFiled_) return;
  // The text is copied when sending, so edits made during the request are neither sent nor
  // reported.
  const std::string text = textFiled_->text();
  HTTPParameters fields;
  if (uid_) fields["uid"] = *uid_;
  if (auto key = fieldKeyForType(type_)) fields[*key] = text;

  std::shared_ptr<UIWindow> window = view()->window();
  ProgressHUD::showHUDAddedTo_animated(window, true);
  saving_ = true;
  std::weak_ptr<VQUserInfoEditViewController> weak = self<VQUserInfoEditViewController>();
  std::weak_ptr<UIWindow> weakWindow = window;
  // type, text and the delegate are captured by value or weakly, so the reply does not depend on
  // the editor.
  const long type = type_;
  std::weak_ptr<UserInfoEditDelegate> weakDelegate = delegate_;
  FCHTTPClient_User::updateUserInfo_completion(
      *FCHTTPClient::sharedClient(), fields,
      [weak, weakWindow, weakDelegate, type, text](const nlohmann::json*, std::shared_ptr<NSError> error) {
        // The overlay goes even when the editor has gone, or it would block the window.
        if (auto w = weakWindow.lock()) ProgressHUD::hideAllHUDsForView_animated(w, true);
        auto strong = weak.lock();
        if (strong) strong->saving_ = false;
        // The error toast and the dismissal happen only while the editor is still presented; a
        // reply after "取消" does neither.
        const bool shown = strong && strong->isStillPresented();
        if (error) {
          if (shown) FCUtil::showErrorInfo(error);
          return;
        }
        // The portal holds the change: the profile hears of it even when the
        // user closed the editor meanwhile.
        if (auto delegate = weakDelegate.lock()) delegate->updateUserInfo_value(type, text);
        if (shown) strong->dismissViewControllerAnimated_completion(true, nullptr);
      });
}
