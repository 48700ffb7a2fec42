/*
 * Drives the registration form, presented from the root screen. An observer on the registration
 * notification counts posts and notes whether the form was still shown at each one. Each test
 * opens a fresh form with openForm, fills it through fill, taps buttons by title, and checks
 * toasts, the reg.php request, the stored user and the notification. The observer is added in
 * SetUp and cancelled in TearDown, and loops close the form and clear toasts after each pass so
 * the next presentation starts clean.
 */
#include "account/VQSignInViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccountScreenTest.h"
#include "foundation/NSNotificationCenter.h"
#include "kits/FormScrollView.h"
#include "kits/RadioButton.h"
#include "uikit/UIButton.h"
#include "uikit/UIKeyboard.h"

namespace {

// Accepted registration reply; its id 101 is what the tests expect as the new user's mid.
constexpr const char* kRegistrationAccepted =
    R"({"status":1,"user":{"id":"101","name":"newbie","truename":"新人","icon":""}})";

struct SignInEntries {
  std::string nickname, name, email, pass, confirmation;
};

class VQSignInViewControllerTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    // The notification name is matched exactly as spelled here. formShownAtNotification starts
    // true, so a test that never sees a post cannot pass a form-gone check by default.
    observer = NSNotificationCenter::defaultCenter().addObserverForName(
        "RegisterSuccessNotifaction", [this](const NSNotification&) {
          ++notifications;
          formShownAtNotification = rootScreen->presentedViewController() != nullptr;
        });
  }
  void TearDown() override {
    // Cancelled before the base teardown, so no later post reaches a fixture that is being
    // destroyed.
    observer.cancel();
    AccountScreenTest::TearDown();
  }

  // Presents a new form from the root screen, as the log-in screen does.
  std::shared_ptr<VQSignInViewController> openForm() {
    form = std::make_shared<VQSignInViewController>();
    // Presented without animation and run to idle, so the form's view is loaded and on screen
    // before a test reads frames or types.
    rootScreen->presentViewController_animated_completion(form, false, nullptr);
    driver.runUntilIdle();
    return form;
  }
  // Fields whose entry is empty are skipped, so a case can leave any field blank by passing an
  // empty string.
  void fill(const SignInEntries& e) {
    if (!e.nickname.empty()) type(form->nicknameField(), e.nickname);
    if (!e.name.empty()) type(form->nameField(), e.name);
    if (!e.email.empty()) type(form->emailField(), e.email);
    if (!e.pass.empty()) type(form->passField(), e.pass);
    if (!e.confirmation.empty()) type(form->confirePassField(), e.confirmation);
  }
  void closeForm() {
    // Dismisses whatever the root presents, and clears toasts so the next pass sees only its own.
    rootScreen->dismissViewControllerAnimated_completion(false, nullptr);
    driver.runUntilIdle();
    clearToasts();
  }

  std::shared_ptr<VQSignInViewController> form;
  Subscription observer;
  int notifications = 0;
  bool formShownAtNotification = true;
};

// Entries that pass every check: a nickname, a name and an e-mail, plus a seven-character password
// repeated as the confirmation.
const SignInEntries kGoodSignInEntries = {"新人", "newbie", "new@lanvey.example", "secret1", "secret1"};

TEST_F(VQSignInViewControllerTest, BuildsTheForm) {
  openForm();
  EXPECT_EQ(form->title().value_or(""), "注册");
  const double W = form->view()->bounds().size.width;
  const std::vector<std::pair<std::shared_ptr<UITextField>, const char*>> fields = {
      {form->nicknameField(), "昵称"},
      {form->nameField(), "用户名"},
      {form->emailField(), "邮箱"},
      {form->passField(), "密码"},
      {form->confirePassField(), "确认密码"}};
  // The five fields start at y = 40 and step by 50 (40 tall plus a gap of 10), giving 40, 90, 140,
  // 190 and 240. The last field ends at 280, and each is 10 in from both sides.
  double top = 40;
  for (const auto& [field, placeholder] : fields) {
    SCOPED_TRACE(placeholder);
    EXPECT_EQ(field->frame(), CGRectMake(10, top, W - 20, 40));
    EXPECT_EQ(field->placeholder().value_or(""), placeholder);
    EXPECT_EQ(field->borderStyle(), UITextBorderStyleRoundedRect);
    EXPECT_EQ(field->superview(), form->scrollView());
    top += 50;
  }
  EXPECT_TRUE(form->passField()->isSecureTextEntry());
  EXPECT_TRUE(form->confirePassField()->isSecureTextEntry());
  EXPECT_FALSE(form->emailField()->isSecureTextEntry());

  ASSERT_TRUE(form->sex());
  // The sex choice sits 15 below the last field, at y = 295. The selected default has tag 1; its
  // single partner at x = 60 has tag 0. The cancel button is 50 lower, at 345.
  EXPECT_EQ(form->sex()->frame(), CGRectMake(10, 295, 40, 20));
  EXPECT_EQ(form->sex()->tag(), 1);
  EXPECT_TRUE(form->sex()->isSelected());
  const auto others = form->sex()->otherButtons();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->frame(), CGRectMake(60, 295, 40, 20));
  EXPECT_EQ(others[0]->tag(), 0);
  EXPECT_EQ(others[0]->currentTitle().value_or(""), "女");
  auto cancelButton = buttonTitled("取消");
  ASSERT_TRUE(cancelButton);
  EXPECT_EQ(cancelButton->frame(), CGRectMake(10, 345, (W - 30) / 2, 30));
}

TEST_F(VQSignInViewControllerTest, ChecksInOrder) {
  struct Case {
    const char* name;
    SignInEntries entries;
    const char* toast;
  };
  // Cases follow the form's check order: nickname, user name, e-mail, password length,
  // confirmation length, then match. The five-character Chinese password is refused although its
  // confirmation has six, showing that length is checked before the match. Blank strings count as
  // filled, and 😀😀😀 is six UTF-16 units, so the last case reaches the mismatch toast.
  const std::vector<Case> cases = {
      {"everything empty", {}, "请输入昵称"},
      {"no user name", {"新人", "", "a@b.c", "secret1", "secret1"}, "请输入用户名"},
      {"no e-mail", {"新人", "newbie", "", "secret1", "secret1"}, "请输入邮箱"},
      {"five-character password", {"新人", "newbie", "a@b.c", "abcde", "abcde"}, "请输入至少6位密码"},
      {"five Chinese characters", {"新人", "newbie", "a@b.c", "密码密码密", "密码密码密码"}, "请输入至少6位密码"},
      {"five-character confirmation", {"新人", "newbie", "a@b.c", "abcdef", "abcde"}, "请输入确认密码"},
      {"one character differs", {"新人", "newbie", "a@b.c", "abcdef", "abcdeg"}, "两次输入的密码不匹配"},
      {"blanks pass, mismatch still caught", {" ", " ", " ", "😀😀😀", "😀😀😀x"}, "两次输入的密码不匹配"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openForm();
    fill(c.entries);
    ASSERT_TRUE(tapButton("注册"));
    driver.runUntilIdle();
    EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
    ASSERT_TRUE(waitUntilIdle());
    // No refused entry sends a request.
    EXPECT_EQ(portal.requestCount(apiPath("reg.php")), 0u);
    closeForm();
  }
}

TEST_F(VQSignInViewControllerTest, SendsTheFieldsWithTheChosenSex) {
  portal.replyJSON(apiPath("reg.php"), kRegistrationAccepted);
  struct Case {
    const char* name;
    const char* tap;  // nullptr: the default choice
    const char* sex;
    SignInEntries entries;
  };
  // The sent sex is 1 for the default and 2 after tapping 女, not the buttons' tags of 1 and 0. The
  // third case carries a space, &, = and emoji, so the body must keep them exactly as typed.
  const std::vector<Case> cases = {
      {"default", nullptr, "1", kGoodSignInEntries},
      {"女 chosen", "女", "2", kGoodSignInEntries},
      {"女 then 男", "男", "1", {"兰 维", "a&b=c", "x@y", "😀😀😀", "😀😀😀"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.clearRequests();
    openForm();
    fill(c.entries);
    if (c.tap) {
      // 男 starts selected, so 女 is tapped first; tapping 男 then shows that choosing back sends 1.
      if (std::string(c.tap) == "男") {
        ASSERT_TRUE(driver.tapText("女"));
      }
      ASSERT_TRUE(driver.tapText(c.tap));
      EXPECT_EQ(form->sex()->selectedButton()->currentTitle().value_or(""), c.tap);
    }
    ASSERT_TRUE(tapButton("注册"));
    ASSERT_TRUE(portal.waitForRequests(apiPath("reg.php"), 1));
    // Waits until the form stops registering, so the reply has been handled before the request is
    // read.
    ASSERT_TRUE(waitFor([&] { return !form->isRegistering(); }));
    auto request = portal.lastRequest(apiPath("reg.php"));
    EXPECT_EQ(request->form, (std::map<std::string, std::string>{{"username", c.entries.name},
                                                                 {"password", c.entries.pass},
                                                                 {"sex", c.sex},
                                                                 {"truename", c.entries.nickname},
                                                                 {"email", c.entries.email},
                                                                 {"version", "1.0.0"}}));
    finishTransitions();
    closeForm();
  }
}

TEST_F(VQSignInViewControllerTest, AcceptedRegistrationPostsOnceTheFormHasGone) {
  portal.replyJSON(apiPath("reg.php"), kRegistrationAccepted);
  openForm();
  fill(kGoodSignInEntries);
  ASSERT_TRUE(tapButton("注册"));
  ASSERT_TRUE(waitForToast("注册成功"));
  // The post waits for the dismissal to end; finishTransitions completes it. Exactly one post then
  // arrives, with the form no longer presented.
  EXPECT_EQ(notifications, 0);  // the form is still sliding away
  finishTransitions();
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(formShownAtNotification);
  auto user = FCUser::currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->mid.value_or(""), "101");
  // The typed password is stored on the new user.
  EXPECT_EQ(user->pwd.value_or(""), "secret1");
}

TEST_F(VQSignInViewControllerTest, RefusedRegistrationKeepsTheForm) {
  portal.replyJSON(apiPath("reg.php"), R"({"status":0,"msg":"用户名已存在"})");
  openForm();
  fill(kGoodSignInEntries);
  ASSERT_TRUE(tapButton("注册"));
  ASSERT_TRUE(waitForToast("Response Param Error[用户名已存在]"));
  finishTransitions();
  // A refusal keeps the form presented with its entries, posts nothing and stores no user.
  EXPECT_EQ(rootScreen->presentedViewController(), form);
  EXPECT_EQ(form->nameField()->text(), "newbie");
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(FCUser::currentUser());
}

TEST_F(VQSignInViewControllerTest, CancelSendsAndPostsNothing) {
  openForm();
  fill(kGoodSignInEntries);
  ASSERT_TRUE(tapButton("取消"));
  finishTransitions();
  EXPECT_FALSE(rootScreen->presentedViewController());
  ASSERT_TRUE(waitUntilIdle());
  // requestCount with no path counts every request, so cancelling sends nothing at all.
  EXPECT_EQ(portal.requestCount(), 0u);
  EXPECT_EQ(notifications, 0);
}

// Closing the form while an accepted registration runs: the new user is
// logged in all the same, so the log-in screen still hears of it (once, with
// no toast).
TEST_F(VQSignInViewControllerTest, HeldRegistrationIsSentOnceAndAnnouncedAfterCancel) {
  portal.replyJSON(apiPath("reg.php"), kRegistrationAccepted);
  portal.hold(apiPath("reg.php"));
  openForm();
  fill(kGoodSignInEntries);
  ASSERT_TRUE(tapButton("注册"));
  ASSERT_TRUE(portal.waitForRequests(apiPath("reg.php"), 1));
  // A second tap while the first request is held starts no second request.
  ASSERT_TRUE(tapButton("注册"));
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_EQ(portal.requestCount(apiPath("reg.php")), 1u);

  // Cancel dismisses the form while the request is still held. After release, the accepted reply
  // still posts once, shows no toast and leaves the user stored.
  ASSERT_TRUE(tapButton("取消"));
  finishTransitions();
  portal.release(apiPath("reg.php"));
  ASSERT_TRUE(waitFor([&] { return !form->isRegistering(); }));
  finishTransitions();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(shownToasts().empty());
  EXPECT_TRUE(FCUser::currentUser());  // the portal client stored the user all the same
}

TEST_F(VQSignInViewControllerTest, TypedPasswordIsNeverLogged) {
  portal.replyJSON(apiPath("reg.php"), kRegistrationAccepted);
  Log::beginCapture();
  openForm();
  fill({"新人", "newbie", "a@b.c", "Unl0gged-Secret", "Unl0gged-Secret"});
  ASSERT_TRUE(tapButton("注册"));
  // Waits for either the post or the end of registering, so a failure ends the wait instead of
  // hanging; the next line then requires the post.
  ASSERT_TRUE(waitFor([&] { return notifications > 0 || !form->isRegistering(); }));
  finishTransitions();
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(logLinesContaining("Unl0gged-Secret").empty());
  Log::endCapture();
}

// On the smallest screen the keyboard covers the lower fields: the form
// scrolls the focused one above it and comes back when the keyboard goes.
TEST_F(VQSignInViewControllerTest, FocusedFieldStaysAboveTheKeyboardOnASmallScreen) {
  // On a 320 × 480 screen, the 216-tall keyboard's top is at 480 − 216 = 264. That is inside the
  // confirmation field's 240 to 280 band, so the form has to scroll.
  UIScreen::mainScreen()->setSize(CGSizeMake(320, 480));
  window->setFrame(UIScreen::mainScreen()->bounds());
  openForm();
  ASSERT_EQ(form->view()->bounds().size.height, 480);
  type(form->confirePassField(), "x");
  finishTransitions();
  ASSERT_TRUE(UIKeyboard::isVisible());
  const double keyboardTop = UIKeyboard::frame().origin.y;
  EXPECT_EQ(keyboardTop, 264);
  const CGRect field = form->confirePassField()->convertRect_toView(form->confirePassField()->bounds(), nullptr);
  EXPECT_LE(CGRectGetMaxY(field), keyboardTop);
  EXPECT_GE(field.origin.y, 0);
  // The bottom inset equals the keyboard height of 216, so the content can scroll clear of the
  // keyboard.
  EXPECT_EQ(form->scrollView()->contentInset().bottom, 216);
  // Being above the keyboard in window coordinates is not enough on its own; the driver also
  // checks that the field can be tapped.
  EXPECT_TRUE(driver.checkTappable(form->confirePassField()));

  // The next field down goes above the keyboard too; the first one up comes back into view.
  type(form->nicknameField(), "n");
  finishTransitions();
  const CGRect top = form->nicknameField()->convertRect_toView(form->nicknameField()->bounds(), nullptr);
  // The nickname field at y = 40 must not be left scrolled off the top when focus moves up.
  EXPECT_GE(top.origin.y, 0);

  ASSERT_TRUE(form->nicknameField()->resignFirstResponder());
  finishTransitions();
  EXPECT_FALSE(UIKeyboard::isVisible());
  // Once the keyboard is gone, the inset and the offset both return to zero.
  EXPECT_EQ(form->scrollView()->contentInset().bottom, 0);
  EXPECT_EQ(form->scrollView()->contentOffset().y, 0);
}

}  // namespace
