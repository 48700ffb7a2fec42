/*
 * Exercises the shared application object through one delegate that logs each callback as a short
 * string, then checks the whole log in order. Each test launches or drives the application with
 * calls such as launch, enterBackground, deliverRemoteNotification or deliverOpenURL, and the test
 * driver shows and answers alerts and action sheets. The fixtures derive from UIKitTest, which
 * resets the application before and after every test, so the delegate, system version and badge
 * set in one test start fresh in the next. Status bar orientation and the choice of the
 * application's window each get their own small fixture at the end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplicationDelegate.h"
#include "uikit/UIDevice.h"

namespace {

// Takes the application, responder and alert-view delegate roles in one object, so a single log
// shows how launch, state, push, URL, remote-control and alert callbacks interleave.
class RecordingDelegate : public UIResponder, public UIApplicationDelegate, public UIAlertViewDelegate {
 public:
  bool application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& app,
                                                 const nlohmann::json& options) override {
    calls.push_back("launch");
    // The is_object check means a launch with null options, as in the later tests, logs only
    // "launch"; with the remote-notification key present, the payload's id follows as a second
    // entry.
    if (options.is_object() && options.contains(UIApplicationLaunchOptionsRemoteNotificationKey)) {
      calls.push_back("launch push " +
                      options[UIApplicationLaunchOptionsRemoteNotificationKey]["id"].get<std::string>());
    }
    // Stopping the main run loop from inside the launch callback is what lets UIApplicationMain
    // return in the entry-point test.
    if (stopOnLaunch) RunLoop::main().stop();
    return true;
  }
  void applicationWillResignActive(const std::shared_ptr<UIApplication>&) override { calls.push_back("resign"); }
  void applicationDidEnterBackground(const std::shared_ptr<UIApplication>&) override { calls.push_back("background"); }
  void applicationWillEnterForeground(const std::shared_ptr<UIApplication>&) override { calls.push_back("foreground"); }
  void applicationDidBecomeActive(const std::shared_ptr<UIApplication>& app) override {
    // The state is read during the callback, so "active yes" shows the application is already
    // Active by the time the delegate hears of it.
    calls.push_back(std::string("active ") + (app->applicationState() == UIApplicationStateActive ? "yes" : "no"));
  }
  void application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& app,
                                                const nlohmann::json& payload) override {
    // The state goes into the log as its integer: the push test expects 0 before resignActive and
    // 1 after it.
    calls.push_back("push " + payload["aps"]["alert"].get<std::string>() + " in state " +
                    std::to_string(app->applicationState()));
  }
  void application_didRegisterForRemoteNotificationsWithDeviceToken(const std::shared_ptr<UIApplication>&,
                                                                    const std::string& token) override {
    // Only the token's length is logged, so the 32-byte token of repeated bytes shows up as "token
    // 32".
    calls.push_back("token " + std::to_string(token.size()));
  }
  void application_didFailToRegisterForRemoteNotificationsWithError(const std::shared_ptr<UIApplication>&,
                                                                    const std::shared_ptr<NSError>& error) override {
    calls.push_back("token error " + std::to_string(error->code()));
  }
  bool application_handleOpenURL(const std::shared_ptr<UIApplication>&, const std::shared_ptr<NSURL>& url) override {
    calls.push_back("open " + url->absoluteString());
    return true;
  }
  // Without this, becomeFirstResponder in the remote-control test would fail.
  bool canBecomeFirstResponder() const override { return true; }
  void remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event) override {
    // The subtype is logged as its integer; the remote-control test expects 101 for the pause
    // event and 104 for next track.
    calls.push_back("remote " + std::to_string(event->subtype()));
  }
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alert, long index) override {
    // Logging the tag lets the alert test check that the callback came from its own alert, tagged
    // 42, and with which button index.
    calls.push_back("clicked " + std::to_string(index) + " tag " + std::to_string(alert->tag()));
  }
  void alertView_didDismissWithButtonIndex(const std::shared_ptr<UIAlertView>&, long index) override {
    calls.push_back("dismissed " + std::to_string(index));
  }

  // Callbacks in the order they arrived; tests clear it after launch when only later calls matter.
  std::vector<std::string> calls;
  bool stopOnLaunch = false;
};

class UIApplicationTest : public UIKitTest {
 protected:
  // The application is shared; the delegate is new for each test.
  std::shared_ptr<UIApplication> app = UIApplication::sharedApplication();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(UIApplicationTest, LaunchAndStateChangesTellTheDelegateInOrder) {
  int activeNotes = 0;
  // Counts the did-become-active posts: one from launch and one from becomeActive give the
  // expected 2.
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(UIApplicationDidBecomeActiveNotification,
                                                                        [&](const NSNotification&) { ++activeNotes; });
  nlohmann::json options = {{UIApplicationLaunchOptionsRemoteNotificationKey, {{"id", "42"}}}};
  app->launch(delegate, options);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch", "launch push 42", "active yes"}));
  delegate->calls.clear();
  app->enterBackground();
  // The second call adds nothing to the log, so the expected list holds one "resign" and one
  // "background"; becomeActive from the background then gives "foreground" before "active yes".
  app->enterBackground();  // already there
  app->becomeActive();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"resign", "background", "foreground", "active yes"}));
  EXPECT_EQ(activeNotes, 2);
}

TEST_F(UIApplicationTest, PushesTokensAndURLsReachTheDelegate) {
  app->launch(delegate, nullptr);
  delegate->calls.clear();
  app->deliverRemoteNotification({{"id", "7"}, {"aps", {{"alert", "新闻"}}}});
  app->resignActive();
  app->deliverRemoteNotification({{"id", "8"}, {"aps", {{"alert", "后台"}}}});
  app->deliverDeviceToken(std::string(32, '\x01'));
  app->deliverRemoteNotificationRegistrationError(NSError::errorWithDomain("push", 3010));
  // The answer returned is the delegate's true from application_handleOpenURL; the source string
  // passed alongside never reaches the log.
  EXPECT_TRUE(app->deliverOpenURL(NSURL::URLWithString("wx1234://oauth?code=1"), "com.tencent.xin"));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"push 新闻 in state 0", "resign", "push 后台 in state 1",
                                                       "token 32", "token error 3010", "open wx1234://oauth?code=1"}));
}

TEST_F(UIApplicationTest, RemoteControlEventsGoUpTheResponderChainOnlyWhileReceived) {
  app->launch(delegate, nullptr);
  delegate->calls.clear();
  // Before beginReceivingRemoteControlEvents the event is refused and the delegate hears nothing,
  // which is why no play entry appears in the log.
  EXPECT_FALSE(app->deliverRemoteControlEvent(UIEventSubtypeRemoteControlPlay));
  app->beginReceivingRemoteControlEvents();
  // Delivery succeeds here even though the delegate has not yet become first responder, and the
  // log records it as 101.
  EXPECT_TRUE(app->deliverRemoteControlEvent(UIEventSubtypeRemoteControlPause));
  ASSERT_TRUE(delegate->becomeFirstResponder());
  EXPECT_TRUE(app->deliverRemoteControlEvent(UIEventSubtypeRemoteControlNextTrack));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"remote 101", "remote 104"}));
}

TEST_F(UIApplicationTest, OpenedURLsAreRecordedAndAnsweredBySetting) {
  // The first URL is answered true, the default; after setOpenURLAnswer(false) the next is
  // answered false yet still recorded, while a null URL is neither opened nor recorded.
  EXPECT_TRUE(app->openURL(NSURL::URLWithString("http://example.com/apk")));
  app->setOpenURLAnswer(false);
  EXPECT_FALSE(app->openURL(NSURL::URLWithString("itms://x")));
  EXPECT_FALSE(app->openURL(nullptr)) << "a missing URL is not opened";
  EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"http://example.com/apk", "itms://x"}));
}

TEST_F(UIApplicationTest, NotificationRegistrationsAreRecordedAndTheSystemVersionDecidesTheKind) {
  // The reset leaves the system version at 7.0, where only the older registration by types is
  // available.
  EXPECT_FALSE(app->respondsToIsRegisteredForRemoteNotifications()) << "system 7.0 has only the older registration";
  app->registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                          UIRemoteNotificationTypeAlert);
  // Badge, sound and alert combined give 7.
  EXPECT_EQ(app->registeredNotificationTypes(), 7u);
  EXPECT_EQ(app->remoteNotificationRegistrationCount(), 1);
  EXPECT_FALSE(app->registeredUserNotificationSettings());
  UIDevice::currentDevice()->setSystemVersion("8.1");
  EXPECT_TRUE(app->respondsToIsRegisteredForRemoteNotifications());
  app->registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes_categories(7));
  app->registerForRemoteNotifications();
  EXPECT_TRUE(app->registeredUserNotificationSettings());
  // Both the older registration and registerForRemoteNotifications add to one count, 1 then 2.
  EXPECT_EQ(app->remoteNotificationRegistrationCount(), 2);
  app->setApplicationIconBadgeNumber(3);
  // The reset puts the badge back to 0 and the system version back to 7.0, as the next two checks
  // show.
  UIApplication::resetForTesting();
  EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
  EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "7.0");
}

TEST_F(UIApplicationTest, ApplicationMainRunsTheDelegateOnTheLoopUntilItStops) {
  delegate->stopOnLaunch = true;
  char name[] = "orbenta";
  char* argv[] = {name, nullptr};
  auto made = delegate;
  // The factory captures a copy of the fixture's delegate, so the object UIApplicationMain
  // installs can be compared with it; the run loop stops at launch, and the call returns 0.
  EXPECT_EQ(UIApplicationMain(1, argv, [made] { return made; }), 0);
  EXPECT_EQ(delegate->calls.front(), "launch");
  EXPECT_EQ(app->delegate(), delegate);
  RunLoop::main().resetForTesting();  // back to the virtual clock
}

TEST_F(UIApplicationTest, ShownAlertsAreListedAndAnsweredByButtonIndex) {
  auto alert = std::make_shared<UIAlertView>(std::string("推送消息"), std::string("新闻"), delegate,
                                             std::string("关闭"), std::vector<std::string>{"启动"});
  alert->setTag(42);
  // The cancel title takes index 0 and the other titles follow from 1, so "启动" is button 1.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "启动");
  std::weak_ptr<UIAlertView> weak = alert;
  alert->show();
  alert.reset();
  // The local pointer is already gone, so the alert lives on only because showing it holds it.
  ASSERT_TRUE(driver.visibleAlert()) << "a shown alert is kept alive";
  EXPECT_NE(driver.dumpScreen().find("[alert] 推送消息 — 新闻\n  0 \"关闭\"\n  1 \"启动\""), std::string::npos);
  // Index 5 is past the two buttons, so nothing is answered and the alert stays up.
  EXPECT_FALSE(driver.answerAlert(5));
  EXPECT_TRUE(driver.answerAlertWithButtonTitle("启动"));
  // Answering by title sends the click and then the dismissal, both with index 1; the alert then
  // leaves the visible list and is freed, as the expired weak pointer shows.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 1 tag 42", "dismissed 1"}));
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(driver.answerAlert(0)) << "nothing left to answer";
}

TEST_F(UIApplicationTest, ActionSheetsOrderTheirButtonsAsThePlatformDoes) {
  class SheetDelegate : public UIActionSheetDelegate {
   public:
    void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long index) override {
      // The chosen title is read back by index, which only comes out right if the sheet's index
      // order matches its title list.
      chosen = sheet->buttonTitleAtIndex(index);
    }
    std::string chosen;
  };
  auto sheetDelegate = std::make_shared<SheetDelegate>();
  auto sheet = std::make_shared<UIActionSheet>(std::string("性别"), sheetDelegate, std::string("取消"),
                                               std::string("删除"), std::vector<std::string>{"男", "女"});
  // The destructive button comes first, the other titles next and cancel last, giving indexes 0, 1
  // to 2, and 3.
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"删除", "男", "女", "取消"}));
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  // Shown with no view, the sheet can still be answered by the driver, and it is gone once
  // answered.
  sheet->showInView(nullptr);
  EXPECT_TRUE(driver.answerActionSheetWithButtonTitle("女"));
  EXPECT_EQ(sheetDelegate->chosen, "女");
  EXPECT_FALSE(driver.visibleActionSheet());
}

}  // namespace

namespace {

class StatusBarOrientationTest : public UIKitTest {};

TEST_F(StatusBarOrientationTest, TurningPostsWillChangeWithTheNewOrientationBeforeTurning) {
  auto application = UIApplication::sharedApplication();
  std::vector<std::string> seen;
  auto will = NSNotificationCenter::defaultCenter().addObserverForName(
      UIApplicationWillChangeStatusBarOrientationNotification, [&](const NSNotification& note) {
        // value_or(-1) puts a missing orientation key into the log as -1 instead of failing the
        // lookup.
        seen.push_back("will " +
                       std::to_string(note.userInfoInteger(UIApplicationStatusBarOrientationUserInfoKey).value_or(-1)) +
                       " while " + std::to_string(application->statusBarOrientation()));
      });
  application->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
  // Setting the same orientation again posts nothing, so one entry is expected.
  application->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
  // The note carries the new orientation while statusBarOrientation still returns the old one,
  // hence "will 3 while 1".
  EXPECT_EQ(seen, (std::vector<std::string>{"will 3 while 1"}));
  // In landscape the bar is 20 wide and 568 tall; after a reset it is back to portrait at 320 by
  // 20.
  EXPECT_EQ(application->statusBarFrame(), (CGRect{0, 0, 20, 568}));
  application->setStatusBarHidden(true);
  EXPECT_EQ(application->statusBarFrame(), CGRectZero);
  UIApplication::resetForTesting();
  EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationPortrait);
  EXPECT_EQ(application->statusBarFrame(), (CGRect{0, 0, 320, 20}));
}

}  // namespace

namespace {

class ApplicationWindowTest : public UIKitTest {};

// A delegate that holds a window of its own.
class WindowHoldingDelegate : public UIApplicationDelegate {
 public:
  std::shared_ptr<UIWindow> held;
  // Returns a reference to the member, so the window the application sees is whatever held is at
  // the moment it asks.
  const std::shared_ptr<UIWindow>& window() const override { return held; }
};

TEST_F(ApplicationWindowTest, TheDelegatesWindowElseTheFirstWindow) {
  auto application = UIApplication::sharedApplication();
  // With no windows shown and no delegate window, the lookup gives null.
  EXPECT_EQ(application->delegateWindowOrFirst(), nullptr);
  auto first = showWindow();
  auto second = showWindow();
  EXPECT_EQ(application->delegateWindowOrFirst(), first);
  auto delegate = std::make_shared<WindowHoldingDelegate>();
  delegate->held = second;
  application->setDelegate(delegate);
  // The delegate's window wins over the first shown window once a delegate is set.
  EXPECT_EQ(application->delegateWindowOrFirst(), second);
}

}  // namespace
