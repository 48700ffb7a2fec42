/*
 * Builds the log-in form in a scroll view: two full-width fields over two half-width buttons.
 * login checks the fields and sends one request through the portal client; on success it pops the
 * screen and runs the stored after-login block. registerSuccess does the same without animation
 * and is reached through the notification observer set up in viewDidLoad. The loggingIn_ flag,
 * shared by login and signin, stops a second request or the registration form while a log-in is in
 * flight. Request and notification callbacks hold the screen weakly, so a pending reply does not
 * keep a closed screen alive.
 */
#include "account/VQLoginViewController.h"

#include "account/AccountForm.h"
#include "account/VQSignInViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "kits/FormScrollView.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUtil.h"
#include "portal/UIView+XB.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"

std::shared_ptr<FormScrollView> VQLoginViewController::scrollView() {
  if (!scrollView_) scrollView_ = std::make_shared<FormScrollView>(view()->bounds());
  return scrollView_;
}

void VQLoginViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  setEdgesForExtendedLayout(UIRectEdgeNone);
  setTitle(std::string("登录"));

  auto me = self<VQLoginViewController>();
  auto form = scrollView();
  view()->addSubview(form);
  const double W = view()->bounds().size.width;

  nameField_ = AccountForm::roundedField(CGRectMake(10, 10, W - 20, 40), "用户名");
  nameField_->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
  form->addSubview(nameField_);

  passField_ = AccountForm::roundedField(CGRectMake(10, UIView_XB::bottom(nameField_) + 10, W - 20, 40), "密码", true);
  passField_->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
  form->addSubview(passField_);

  const double buttonTop = UIView_XB::bottom(passField_) + 10;
  // Three 10-point gaps (left, middle, right) share the width: with W = 320 each button is 145
  // wide, the first at x = 10 and the second at x = 165.
  const double buttonWidth = (W - 30) * 0.5;
  auto registerButton = AccountForm::blueButton(CGRectMake(10, buttonTop, buttonWidth, 30), "注册");
  registerButton->addTarget_action_forControlEvents(me, &VQLoginViewController::signin, UIControlEventTouchUpInside);
  form->addSubview(registerButton);

  auto loginButton =
      AccountForm::blueButton(CGRectMake(UIView_XB::right(registerButton) + 10, buttonTop, buttonWidth, 30), "登录");
  loginButton->addTarget_action_forControlEvents(me, &VQLoginViewController::login, UIControlEventTouchUpInside);
  form->addSubview(loginButton);

  // Weak capture: the observer token in registerObserver_ must not keep the screen alive.
  std::weak_ptr<VQLoginViewController> weak = me;
  auto onRegistered = [weak](const NSNotification&) {
    if (auto strong = weak.lock()) strong->registerSuccess();
  };
  registerObserver_ =
      NSNotificationCenter::defaultCenter().addObserverForName("RegisterSuccessNotifaction", std::move(onRegistered));
}

void VQLoginViewController::login(const std::shared_ptr<NSObject>&) {
  // One request at a time: a second tap would log in (and pop) twice.
  if (loggingIn_ || !nameField_) return;
  const std::string name = nameField_->text();
  const std::string pass = passField_->text();
  if (name.empty()) {
    FCUtil::showTopInfo("请输入用户名");
    return;
  }
  if (!AccountForm::isLongEnoughPassword(pass)) {
    FCUtil::showTopInfo("请输入至少6位密码");
    return;
  }
  // Set only after both checks pass, so a rejected form leaves the buttons working.
  loggingIn_ = true;
  std::weak_ptr<VQLoginViewController> weak = self<VQLoginViewController>();
  FCHTTPClient_User::loginWithUserName_pass_completion(
      *FCHTTPClient::sharedClient(), name, pass,
      [weak, block = loginBlock_](const std::shared_ptr<FCUser>&, std::shared_ptr<NSError> error) {
        auto strong = weak.lock();
        // Cleared before either outcome, so a failed attempt can be retried.
        if (strong) strong->loggingIn_ = false;
        // A screen no longer on a navigation stack shows no messages; its errors are dropped.
        const bool shown = strong && strong->navigationController();
        if (error) {
          if (shown) FCUtil::showErrorInfo(error);
          return;
        }
        if (shown) {
          FCUtil::showTopInfo("登录成功");
          strong->popAndRunLoginBlock(true);
          return;
        }
        // The user left the screen while the request ran, but is logged in
        // now: the caller's after-login callback still runs.
        if (block) block();
      });
}

void VQLoginViewController::signin(const std::shared_ptr<NSObject>&) {
  if (loggingIn_) return;
  // The default transition (cover vertical) is what the form slides in with.
  presentViewController_animated_completion(std::make_shared<VQSignInViewController>(), true, nullptr);
}

// Animation off, because the registration form is itself being dismissed.
void VQLoginViewController::registerSuccess() { popAndRunLoginBlock(false); }

void VQLoginViewController::popAndRunLoginBlock(bool animated) {
  auto keep = self<VQLoginViewController>();  // the pop releases this screen
  // False when the screen is not on top; then the callback is not run either.
  if (!AccountForm::popIfOnTop(*this, animated)) return;
  if (auto block = loginBlock_) block();
}
