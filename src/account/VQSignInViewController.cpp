/*
 * Builds the registration form: five stacked fields, a two-button sex group, and cancel and
 * register buttons. signin checks the fields in a fixed order and sends one request at a time
 * through the portal client. On success it dismisses the form and, once the dismissal ends, posts
 * "RegisterSuccessNotifaction", which the log-in screen observes. The registering_ flag, set only
 * after the checks pass, guards against double taps. The reply callback holds the form weakly and
 * uses isStillPresented to decide whether to show messages.
 */
#include "account/VQSignInViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "account/AccountForm.h"
#include "foundation/NSNotificationCenter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/FormScrollView.h"
#include "kits/RadioButton.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "portal/UIView+XB.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

// One button of the sex group; its tag carries the choice that signin turns into the sent value: 1
// for "男", 0 for "女".
std::shared_ptr<RadioButton> sexRadioButton(const CGRect& frame, const std::string& title, long tag) {
  auto button = std::make_shared<RadioButton>(frame);
  button->setTitle_forState(title, UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(18));
  button->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
  button->setIconColor(UIColor::blackColor());
  button->setIndicatorColor(UIColor_QELA::buttonBackColor());
  button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
  button->setTag(tag);
  return button;
}

}  // namespace

std::shared_ptr<FormScrollView> VQSignInViewController::scrollView() {
  if (!scrollView_) scrollView_ = std::make_shared<FormScrollView>(view()->bounds());
  return scrollView_;
}

void VQSignInViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setTitle(std::string("注册"));
  setAutomaticallyAdjustsScrollViewInsets(false);
  setEdgesForExtendedLayout(UIRectEdgeNone);

  auto me = self<VQSignInViewController>();
  auto form = scrollView();
  view()->addSubview(form);
  const double W = view()->bounds().size.width;

  // The fields are 40 high with 10-point gaps, starting at 40: nickname 40–80, name 90–130, e-mail
  // 140–180, password 190–230, confirmation 240–280, so the radio row sits at 295.
  auto addField = [&](double top, const char* placeholder, bool secure) {
    auto field = AccountForm::roundedField(CGRectMake(10, top, W - 20, 40), placeholder, secure);
    field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
    form->addSubview(field);
    return field;
  };
  nicknameField_ = addField(40, "昵称", false);
  nameField_ = addField(UIView_XB::bottom(nicknameField_) + 10, "用户名", false);
  emailField_ = addField(UIView_XB::bottom(nameField_) + 10, "邮箱", false);
  passField_ = addField(UIView_XB::bottom(emailField_) + 10, "密码", true);
  confirePassField_ = addField(UIView_XB::bottom(passField_) + 10, "确认密码", true);

  const double radioTop = UIView_XB::bottom(confirePassField_) + 15;
  sex_ = sexRadioButton(CGRectMake(10, radioTop, 40, 20), "男", 1);
  // "男" starts selected, so a user who never touches the group registers as "1".
  sex_->setSelected(true);
  form->addSubview(sex_);
  auto female = sexRadioButton(CGRectMake(UIView_XB::right(sex_) + 10, radioTop, 40, 20), "女", 0);
  form->addSubview(female);
  // Links the two buttons into one group; signin reads the choice through this first button's
  // selectedButton.
  sex_->setOtherButtons({female});

  const double buttonTop = UIView_XB::bottom(sex_) + 30;
  const double buttonWidth = (W - 30) * 0.5;
  auto cancelButton = AccountForm::blueButton(CGRectMake(10, buttonTop, buttonWidth, 30), "取消");
  cancelButton->addTarget_action_forControlEvents(me, &VQSignInViewController::cancel, UIControlEventTouchUpInside);
  form->addSubview(cancelButton);
  auto registerButton =
      AccountForm::blueButton(CGRectMake(UIView_XB::right(cancelButton) + 10, buttonTop, buttonWidth, 30), "注册");
  registerButton->addTarget_action_forControlEvents(me, &VQSignInViewController::signin, UIControlEventTouchUpInside);
  form->addSubview(registerButton);
}

void VQSignInViewController::cancel(const std::shared_ptr<NSObject>&) {
  dismissViewControllerAnimated_completion(true, nullptr);
}

// Being dismissed counts as gone, so a reply arriving during the closing animation neither shows
// messages nor dismisses twice.
bool VQSignInViewController::isStillPresented() const { return presentingViewController() && !isBeingDismissed(); }

void VQSignInViewController::signin(const std::shared_ptr<NSObject>&) {
  // One request at a time: a second tap would register (and post) twice.
  if (registering_ || !nicknameField_) return;
  const std::string nickname = nicknameField_->text();
  const std::string name = nameField_->text();
  const std::string email = emailField_->text();
  const std::string pass = passField_->text();
  const std::string confirmation = confirePassField_->text();

  // Only the first failing check is reported: with nickname and e-mail both empty, the message is
  // "请输入昵称". Pass and confirmation are each checked for length before they are compared.
  const std::vector<std::pair<bool, const char*>> checks = {
      {nickname.empty(), "请输入昵称"},
      {name.empty(), "请输入用户名"},
      {email.empty(), "请输入邮箱"},
      {!AccountForm::isLongEnoughPassword(pass), "请输入至少6位密码"},
      {!AccountForm::isLongEnoughPassword(confirmation), "请输入确认密码"},
      {pass != confirmation, "两次输入的密码不匹配"},
  };
  for (const auto& [failed, message] : checks) {
    if (failed) {
      FCUtil::showTopInfo(message);
      return;
    }
  }

  auto chosen = sex_->selectedButton();
  // Tag 0 ("女") sends "2"; tag 1 or no selection sends "1".
  const std::string sexValue = chosen && chosen->tag() != 1 ? "2" : "1";

  // Set after validation, so a rejected form can be corrected and sent again.
  registering_ = true;
  std::weak_ptr<VQSignInViewController> weak = self<VQSignInViewController>();
  FCHTTPClient_User::signinWithUserName_pass_nickname_email_sex_completion(
      *FCHTTPClient::sharedClient(), name, pass, nickname, email, sexValue,
      [weak](const std::shared_ptr<FCUser>&, std::shared_ptr<NSError> error) {
        auto strong = weak.lock();
        // Cleared before any outcome, so an error leaves the form usable for another try.
        if (strong) strong->registering_ = false;
        const bool shown = strong && strong->isStillPresented();
        if (error) {
          if (shown) FCUtil::showErrorInfo(error);
          return;
        }
        // Heard by the log-in screen, which pops itself and runs its after-login callback.
        const auto announce = [] {
          NSNotificationCenter::defaultCenter().postNotificationName("RegisterSuccessNotifaction");
        };
        if (!shown) {
          // The user closed the form while the request ran, but the new user
          // is logged in now: the log-in screen still hears of it.
          announce();
          return;
        }
        FCUtil::showTopInfo("注册成功");
        // The notification waits for the dismissal to finish, so the log-in screen pops only once
        // the form is off it.
        strong->dismissViewControllerAnimated_completion(true, announce);
      });
}
