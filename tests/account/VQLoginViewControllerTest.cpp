/*
 * Drives the log-in screen through the account test fixture. Each test pushes a fresh screen with
 * openLogin, types into its two fields, and taps buttons by title. It then checks the toasts, the
 * requests the fake portal records, the stored current user and the navigation stack. The
 * fixture's callback counter and poppedBeforeCallback flag record what the screen's log-in
 * callback saw, so tests can check that it ran once and when. The portal reply is set before the
 * first tap, and holding a path lets a test act while a request is in flight. Looping tests pop to
 * the root and clear toasts after each pass, so every pass starts from a stack holding only the
 * root and an empty toast list.
 */
#include "account/VQLoginViewController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccountScreenTest.h"
#include "account/VQSignInViewController.h"
#include "kits/FormScrollView.h"
#include "portal/FCUser.h"
#include "portal/Settings.h"
#include "uikit/UIButton.h"
#include "uikit/UIScreen.h"

namespace {

// Reply for an accepted log-in. Its id, name and truename are what the tests expect as the stored
// user's mid, name and nickname.
constexpr const char* kLoginAccepted =
    R"({"status":1,"user":{"id":"8","name":"lanvey","truename":"兰维市民","icon":""}})";

// Helpers and test bodies share login, callbacks and poppedBeforeCallback. Each openLogin call
// replaces login, so a loop's earlier screens can only be reached through the navigation stack.
class VQLoginViewControllerTest : public AccountScreenTest {
 protected:
  // Pushes a new log-in screen whose callback counts its runs and notes
  // whether the screen had left the stack by then.
  std::shared_ptr<VQLoginViewController> openLogin() {
    login = std::make_shared<VQLoginViewController>();
    login->setLoginBlock([this] {
      ++callbacks;
      // Compares against the top of the stack at the moment the callback runs. True means the
      // log-in screen was no longer on top when the caller was told.
      poppedBeforeCallback = nav->topViewController() != login;
    });
    push(login);
    return login;
  }
  void typeCredentials(const std::string& name, const std::string& pass) {
    // Empty strings are skipped rather than typed, so an empty name or password leaves that field
    // untouched, as the empty-input cases need.
    if (!name.empty()) type(login->nameField(), name);
    if (!pass.empty()) type(login->passField(), pass);
  }
  bool onStack() const {
    // Scans the whole stack rather than only the top, so a screen with something pushed over it
    // still counts. This is used to prove that a refused or failed tap did not pop the screen.
    for (const auto& c : nav->viewControllers()) {
      if (c == login) return true;
    }
    return false;
  }

  std::shared_ptr<VQLoginViewController> login;
  int callbacks = 0;
  bool poppedBeforeCallback = false;
};

TEST_F(VQLoginViewControllerTest, BuildsTheForm) {
  openLogin();
  EXPECT_EQ(login->title().value_or(""), "登录");
  EXPECT_FALSE(login->automaticallyAdjustsScrollViewInsets());
  EXPECT_EQ(login->edgesForExtendedLayout(), UIRectEdgeNone);
  // Layout is checked against the loaded view's width. With W = 320, each field is 300 wide and 10
  // in from each edge, and the fields sit at y = 10 and 60. The two buttons split the 290 left
  // after three gaps of 10: each is 145 wide, and the second starts at x = 165.
  const double W = login->view()->bounds().size.width;
  // The form takes the view's bounds when the view loads: the full screen.
  EXPECT_EQ(login->scrollView()->frame(), UIScreen::mainScreen()->bounds());
  EXPECT_EQ(login->nameField()->frame(), CGRectMake(10, 10, W - 20, 40));
  EXPECT_EQ(login->passField()->frame(), CGRectMake(10, 60, W - 20, 40));
  EXPECT_EQ(login->nameField()->placeholder().value_or(""), "用户名");
  EXPECT_EQ(login->passField()->placeholder().value_or(""), "密码");
  EXPECT_TRUE(login->passField()->isSecureTextEntry());
  EXPECT_FALSE(login->nameField()->isSecureTextEntry());
  auto registerButton = buttonTitled("注册");
  auto loginButton = buttonTitled("登录");
  ASSERT_TRUE(registerButton && loginButton);
  EXPECT_EQ(registerButton->frame(), CGRectMake(10, 110, (W - 30) / 2, 30));
  EXPECT_EQ(loginButton->frame(), CGRectMake(20 + (W - 30) / 2, 110, (W - 30) / 2, 30));
  // The buttons sit inside the scroll view, so they scroll with the form rather than staying fixed
  // on the view.
  EXPECT_EQ(registerButton->superview(), login->scrollView());
}

TEST_F(VQLoginViewControllerTest, ChecksThenSendsTheFieldsAsTyped) {
  portal.replyJSON(apiPath("login.php"), kLoginAccepted);
  struct Case {
    const char* name;
    std::string userName;
    std::string pass;
    const char* toast;  // nullptr: the request goes out
  };
  // Cases follow the screen's check order; the name is checked first, so both-empty shows only the
  // name toast. Password length counts UTF-16 units: 😀abc is 2 + 3 = 5 units and is refused, while
  // three emoji are 3 × 2 = 6 units and pass. A name made of blanks is not empty, so it passes.
  // Symbols, spaces and Chinese text are expected in the form body exactly as typed.
  const std::vector<Case> cases = {
      {"both empty: only the name check", "", "", "请输入用户名"},
      {"empty name, good password", "", "abcdef", "请输入用户名"},
      {"five characters", "lanvey", "abcde", "请输入至少6位密码"},
      {"five Chinese characters", "lanvey", "密码密码密", "请输入至少6位密码"},
      {"one emoji is two units, but five units in all", "lanvey", "😀abc", "请输入至少6位密码"},
      {"six characters", "lanvey", "abcdef", nullptr},
      {"blanks are a name", "   ", "abcdef", nullptr},
      {"three emoji are six units", "lanvey", "😀😀😀", nullptr},
      {"Chinese name and symbols", "兰 维&x=1", "p@ss w0rd", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass starts with no recorded requests and a zero count, so requestCount and the
    // callback wait see only this pass.
    portal.clearRequests();
    callbacks = 0;
    openLogin();
    typeCredentials(c.userName, c.pass);
    ASSERT_TRUE(tapButton("登录"));
    driver.runUntilIdle();
    if (c.toast) {
      EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
      // Waiting for idle before counting makes sure a request started late by the tap would still
      // be seen.
      ASSERT_TRUE(waitUntilIdle());
      EXPECT_EQ(portal.requestCount(apiPath("login.php")), 0u);
      EXPECT_TRUE(onStack());
    } else {
      ASSERT_TRUE(waitFor([&] { return callbacks > 0; }));
      auto request = portal.lastRequest(apiPath("login.php"));
      ASSERT_TRUE(request);
      EXPECT_EQ(request->method, "POST");
      // The form must hold exactly these three keys, with the values unescaped. Any trimming or
      // encoding done by the screen would make this comparison fail.
      EXPECT_EQ(request->form, (std::map<std::string, std::string>{
                                   {"username", c.userName}, {"password", c.pass}, {"version", "1.0.0"}}));
      // The typed password is kept on the stored user, since the accepted reply carries no
      // password field of its own.
      EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), c.pass);
    }
    // Popped without animation, so the next pass pushes onto a stack holding only the root.
    nav->popToRootViewControllerAnimated(false);
    clearToasts();
  }
}

TEST_F(VQLoginViewControllerTest, AcceptedLogInPopsThenRunsTheCallbackOnce) {
  portal.replyJSON(apiPath("login.php"), kLoginAccepted);
  openLogin();
  typeCredentials("lanvey", "demo123");
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(waitFor([&] { return callbacks > 0; }));
  // The callback ran only after the screen had left the top, while the animated pop checked on the
  // next line was still running.
  EXPECT_TRUE(poppedBeforeCallback);
  EXPECT_TRUE(nav->isTransitioning());  // the pop is animated
  EXPECT_TRUE(waitForToast("登录成功"));
  // The root becomes the top only after the transition finishes. Waiting for idle afterwards
  // confirms that no second callback follows.
  finishTransitions();
  EXPECT_EQ(nav->topViewController(), rootScreen);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(callbacks, 1);
  auto user = FCUser::currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->mid.value_or(""), "8");
  EXPECT_EQ(user->name.value_or(""), "lanvey");
  EXPECT_EQ(user->nickname.value_or(""), "兰维市民");
}

TEST_F(VQLoginViewControllerTest, RefusedOrFailedLogInStays) {
  struct Case {
    const char* name;
    bool closedPort;
    const char* toast;  // nullptr: any error text
  };
  // A status 0 reply turns its msg into a toast wrapped as Response Param Error[...]. A closed
  // port gives a transport error whose text is not pinned; the test only requires exactly one
  // toast that is not the success toast.
  const std::vector<Case> cases = {
      {"status 0", false, "Response Param Error[用户名或密码错误]"},
      {"closed port", true, nullptr},
  };
  portal.replyJSON(apiPath("login.php"), R"({"status":0,"msg":"用户名或密码错误"})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.closedPort) {
      // The shared client is reset after the root changes, so later requests go to the closed
      // port. The setting stays in force for the rest of this test.
      Settings::setServerRoot(TestPortal::closedPortURL());
      FCHTTPClient::resetSharedClientForTesting();
    }
    openLogin();
    typeCredentials("lanvey", "wrong-password");
    ASSERT_TRUE(tapButton("登录"));
    // Waits on isLoggingIn rather than on the callback, because the callback never runs on
    // failure.
    ASSERT_TRUE(waitFor([&] { return !login->isLoggingIn(); }));
    driver.runUntilIdle();
    const auto toasts = shownToasts();
    ASSERT_EQ(toasts.size(), 1u);
    if (c.toast) {
      EXPECT_EQ(toasts[0], c.toast);
    }
    EXPECT_NE(toasts[0], "登录成功");
    finishTransitions();
    EXPECT_EQ(nav->topViewController(), login);
    // Both fields keep what was typed, so the user can correct the entry and try again.
    EXPECT_EQ(login->nameField()->text(), "lanvey");
    EXPECT_EQ(login->passField()->text(), "wrong-password");
    EXPECT_EQ(callbacks, 0);
    // No user is stored after a refusal or a failure.
    EXPECT_FALSE(FCUser::currentUser());
    nav->popToRootViewControllerAnimated(false);
    clearToasts();
  }
}

TEST_F(VQLoginViewControllerTest, TapsWhileTheRequestIsHeldStartNothing) {
  portal.replyJSON(apiPath("login.php"), kLoginAccepted);
  portal.hold(apiPath("login.php"));
  openLogin();
  typeCredentials("lanvey", "demo123");
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(portal.waitForRequests(apiPath("login.php"), 1));
  // With the reply held, a second 登录 tap and a 注册 tap must start neither a new request nor the
  // registration form.
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(tapButton("注册"));
  driver.runUntilIdle();
  EXPECT_FALSE(login->presentedViewController());
  // waitUntilIdle(1) gives the extra taps time to send before counting; there must still be only
  // one request.
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_EQ(portal.requestCount(apiPath("login.php")), 1u);

  portal.release(apiPath("login.php"));
  ASSERT_TRUE(waitFor([&] { return callbacks > 0; }));
  finishTransitions();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(callbacks, 1);
  // A stack of size one means only the log-in screen was popped, leaving the root.
  EXPECT_EQ(nav->viewControllers().size(), 1u);  // one pop: the caller stays
  EXPECT_EQ(nav->topViewController(), rootScreen);
}

// A log-in the portal never answers ends at the time-out: the screen says so
// and a new tap asks again.
TEST_F(VQLoginViewControllerTest, ALogInNeverAnsweredEndsAtTheTimeOut) {
  portal.replyJSON(apiPath("login.php"), kLoginAccepted);
  portal.hold(apiPath("login.php"));
  openLogin();
  typeCredentials("lanvey", "demo123");
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(portal.waitForRequests(apiPath("login.php"), 1));
  ASSERT_TRUE(waitUntilIdle(1));
  // Advances the driver's clock by 60 while the request is still held, reaching the time-out. The
  // toast carries the client's time-out error text.
  driver.advance(60);
  ASSERT_TRUE(waitForToast("The request timed out."));
  EXPECT_FALSE(login->isLoggingIn());
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(onStack());
  // Released before the retry, so the second request is answered. A count of 2 shows that the
  // retry sent a new request.
  portal.release(apiPath("login.php"));
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
  EXPECT_EQ(portal.requestCount(apiPath("login.php")), 2u);
}

// The user leaves the log-in screen while the request runs. Accepted, the
// user is logged in all the same: the caller's after-login callback runs
// (once, with no toast, nothing popped); refused, nothing happens.
TEST_F(VQLoginViewControllerTest, LeavingWhileHeldStillRunsTheCallbackOfAnAcceptedLogIn) {
  struct Case {
    const char* name;
    bool accepted;
  };
  for (const Case& c : {Case{"accepted", true}, Case{"refused", false}}) {
    SCOPED_TRACE(c.name);
    // Clearing the user and the counter keeps the refused pass independent of the accepted one.
    FCUser::clearCurrentUser();
    callbacks = 0;
    if (c.accepted) {
      portal.replyJSON(apiPath("login.php"), kLoginAccepted);
    } else {
      portal.replyJSON(apiPath("login.php"), R"({"status":0,"msg":"密码错误"})");
    }
    portal.hold(apiPath("login.php"));
    // goBack lands on this plain caller. The test expects it to stay on top, so an accepted reply
    // arriving after the user leaves must not pop it.
    auto caller = std::make_shared<UIViewController>();
    push(caller);
    openLogin();
    typeCredentials("lanvey", "demo123");
    // Counted from before the tap, because the first pass has already sent a request.
    const std::size_t before = portal.requestCount(apiPath("login.php"));
    ASSERT_TRUE(tapButton("登录"));
    ASSERT_TRUE(portal.waitForRequests(apiPath("login.php"), before + 1));
    ASSERT_TRUE(driver.goBack());
    finishTransitions();
    ASSERT_EQ(nav->topViewController(), caller);

    portal.release(apiPath("login.php"));
    ASSERT_TRUE(waitFor([&] { return !login->isLoggingIn(); }));
    ASSERT_TRUE(waitUntilIdle());
    finishTransitions();
    EXPECT_EQ(FCUser::currentUser() != nullptr, c.accepted);
    EXPECT_EQ(nav->topViewController(), caller);
    EXPECT_EQ(callbacks, c.accepted ? 1 : 0);
    // No toast for either outcome once the screen has left.
    EXPECT_TRUE(shownToasts().empty());
    nav->popToRootViewControllerAnimated(false);
    finishTransitions();
    clearToasts();
  }
}

TEST_F(VQLoginViewControllerTest, RegistrationFromTheLogInScreen) {
  openLogin();
  ASSERT_TRUE(tapButton("注册"));
  finishTransitions();
  auto form = std::dynamic_pointer_cast<VQSignInViewController>(login->presentedViewController());
  ASSERT_TRUE(form);
  // The form has no navigation controller: it is presented modally on its own, and its own cancel
  // button dismisses it.
  EXPECT_FALSE(form->navigationController());  // presented bare

  // Cancelling leaves the log-in screen as it was.
  ASSERT_TRUE(tapButton("取消"));
  finishTransitions();
  EXPECT_FALSE(login->presentedViewController());
  EXPECT_EQ(nav->topViewController(), login);
  EXPECT_EQ(callbacks, 0);

  // Registering pops the log-in screen without animation, after the form has gone.
  portal.replyJSON(apiPath("reg.php"),
                   R"({"status":1,"user":{"id":"101","name":"newbie","truename":"新人","icon":""}})");
  bool coveredAtCallback = true;
  bool transitioningAtCallback = true;
  // Replaces the callback so it records whether the form was still presented, and whether a
  // transition was running, when it fired.
  login->setLoginBlock([&] {
    ++callbacks;
    coveredAtCallback = login->presentedViewController() != nullptr;
    transitioningAtCallback = nav->isTransitioning();
  });
  ASSERT_TRUE(tapButton("注册"));
  finishTransitions();
  form = std::dynamic_pointer_cast<VQSignInViewController>(login->presentedViewController());
  ASSERT_TRUE(form);
  type(form->nicknameField(), "新人");
  type(form->nameField(), "newbie");
  type(form->emailField(), "new@lanvey.example");
  type(form->passField(), "secret1");
  type(form->confirePassField(), "secret1");
  ASSERT_TRUE(tapButton("注册"));
  ASSERT_TRUE(waitForToast("注册成功"));
  // The success toast appears while the form's dismissal is still running; the callback waits for
  // the dismissal to end.
  EXPECT_EQ(callbacks, 0);  // the form is still sliding away
  // Advancing by exactly the modal transition duration finishes the dismissal. By then the
  // callback has run once, with nothing presented and no transition running, and the log-in screen
  // was popped without animation.
  driver.advance(UIModalTransitionDuration);
  driver.runUntilIdle();
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(coveredAtCallback);
  EXPECT_FALSE(transitioningAtCallback);
  EXPECT_EQ(nav->topViewController(), rootScreen);
  finishTransitions();
  ASSERT_TRUE(waitUntilIdle());
  // Still one run after everything has settled.
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(FCUser::currentUser()->name.value_or(""), "newbie");
}

TEST_F(VQLoginViewControllerTest, TypedPasswordIsNeverLogged) {
  portal.replyJSON(apiPath("login.php"), kLoginAccepted);
  Log::beginCapture();
  openLogin();
  // The captured log covers the whole accepted log-in, and no line may contain the typed password.
  typeCredentials("lanvey", "Unl0gged-Secret");
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(waitFor([&] { return callbacks > 0; }));
  finishTransitions();
  EXPECT_TRUE(logLinesContaining("Unl0gged-Secret").empty());
  Log::endCapture();
}

}  // namespace
