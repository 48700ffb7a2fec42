/*
 * Tests how the application delegate handles system events after launch(): remote notifications
 * routed by application state and alert answer, remote-control events relayed as radio status
 * notifications, resigning and regaining activity around a playing radio, device-token binding and
 * registration errors shown as toasts, and open-URL requests handed to the sharing service.
 * Results are read from what the app exposes: article pages on the navigation stack, visible
 * alerts, the icon badge, posted notifications and views found by their text. The push routing
 * table runs each case as its own parameterised test, so every case starts from a fresh launch.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellTest.h"
#include "broadcast/CustomPlayer.h"
#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "kits/PushClient.h"
#include "kits/ShareService.h"
#include "news/GWebViewController.h"
#include "portal/RUVKModel.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIEvent.h"
#include "uikit/UINavigationController.h"

namespace {

class AppDelegateEventsTest : public ShellTest {
 protected:
  // The articles pushed over the root tab container: (id, title).
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> articles() const {
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> list;
    for (auto& c : navigation()->viewControllers()) {
      if (auto page = std::dynamic_pointer_cast<GWebViewController>(c)) {
        list.emplace_back(page->dataObj()->mid, page->dataObj()->name);
      }
    }
    return list;
  }
};

using Article = std::pair<std::optional<std::string>, std::optional<std::string>>;

// Each push in a fresh application, sandbox and run loop.
class AppDelegatePushRoutingTest : public AppDelegateEventsTest,
                                   public ::testing::WithParamInterface<std::size_t> {};
// Must equal the number of cases in the table below, since it also sets the instantiated range;
// the test asserts the match.
constexpr std::size_t kAppDelegatePushRoutingTestCount = 11;

TEST_P(AppDelegatePushRoutingTest, PushRoutingByStateAndAnswer) {
  struct Case {
    const char* name;
    UIApplicationState state;
    nlohmann::json payload;
    long answer;  // -1: no answer
    bool alertShown;
    std::vector<Article> opened;
    // Every case starts with the badge at 3, so 0 marks a reset and 3 means unchanged.
    long badgeAfter;
  };
  // The id stays the string "0042", showing leading zeros survive; a numeric id such as 17 opens
  // as "17".
  const nlohmann::json plain = {{"id", "0042"}, {"aps", {{"alert", "新闻"}}}};
  // Background and inactive states open the article at once with no alert and reset the badge. The
  // active state shows an alert only when aps.alert is text, and opens only on button 1 with an id
  // present. An aps that is not an object still opens by id, with no title.
  const std::vector<Case> cases = {
      {"background opens at once, id as given", UIApplicationStateBackground, plain, -1, false, {{"0042", "新闻"}}, 0},
      {"inactive opens at once",
       UIApplicationStateInactive,
       {{"id", 17}, {"aps", {{"alert", "t"}}}},
       -1,
       false,
       {{"17", "t"}},
       0},
      {"background without id opens nothing, badge reset",
       UIApplicationStateBackground,
       {{"aps", {{"alert", "x"}}}},
       -1,
       false,
       {},
       0},
      {"background with an aps that is no object",
       UIApplicationStateBackground,
       {{"id", "5"}, {"aps", "oops"}},
       -1,
       false,
       {{"5", std::nullopt}},
       0},
      {"active, 启动 opens the same id as the background road",
       UIApplicationStateActive,
       plain,
       1,
       true,
       {{"0042", "新闻"}},
       3},
      {"active, non-numeric id opens that id",
       UIApplicationStateActive,
       {{"id", "abc"}, {"aps", {{"alert", "a"}}}},
       1,
       true,
       {{"abc", "a"}},
       3},
      {"active, 关闭 opens nothing", UIApplicationStateActive, plain, 0, true, {}, 3},
      {"active without alert text shows nothing",
       UIApplicationStateActive,
       {{"id", "1"}, {"aps", nlohmann::json::object()}},
       -1,
       false,
       {},
       3},
      {"active with an alert that is no text",
       UIApplicationStateActive,
       {{"id", "1"}, {"aps", {{"alert", 5}}}},
       -1,
       false,
       {},
       3},
      {"active with a payload that is no object",
       UIApplicationStateActive,
       nlohmann::json::array({1, 2}),
       -1,
       false,
       {},
       3},
      {"active without id: 启动 opens nothing", UIApplicationStateActive, {{"aps", {{"alert", "n"}}}}, 1, true, {}, 3},
  };
  ASSERT_EQ(std::size(cases), kAppDelegatePushRoutingTestCount) << "each case runs as a test of its own";
  const auto& c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  launch();
  auto application = UIApplication::sharedApplication();
  // Background and inactive are reached by these calls; active is the state after launch.
  if (c.state == UIApplicationStateBackground) application->enterBackground();
  if (c.state == UIApplicationStateInactive) application->resignActive();
  ASSERT_EQ(application->applicationState(), c.state);
  application->setApplicationIconBadgeNumber(3);

  application->deliverRemoteNotification(c.payload);
  driver.runUntilIdle();
  auto alert = driver.visibleAlert();
  EXPECT_EQ(alert != nullptr, c.alertShown);
  if (alert) {
    EXPECT_EQ(alert->title(), "推送消息");
    // The alert shows aps.alert under a fixed title, with 关闭 at index 0 and 启动 at index 1, the
    // indexes c.answer uses.
    EXPECT_EQ(alert->message(), JSON::stringValue(JSON::objectOrNil(JSON::objectOrNil(c.payload, "aps"), "alert")));
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"关闭", "启动"}));
    EXPECT_EQ(app->strTempTitle(), alert->message());
  }
  if (c.answer >= 0) {
    ASSERT_TRUE(driver.answerAlert(c.answer));
    driver.runUntilIdle();
  }
  // In every case no alert remains, whether answered or never shown.
  EXPECT_EQ(driver.visibleAlert(), nullptr);
  EXPECT_EQ(articles(), c.opened);
  EXPECT_EQ(application->applicationIconBadgeNumber(), c.badgeAfter);
}

INSTANTIATE_TEST_SUITE_P(EachCase, AppDelegatePushRoutingTest, ::testing::Range<std::size_t>(0, kAppDelegatePushRoutingTestCount));

TEST_F(AppDelegateEventsTest, EachAlertOpensItsOwnPushWhateverCameAfter) {
  launch();
  auto application = UIApplication::sharedApplication();
  // Both pushes arrive before either alert is answered; strTempTitle keeps only the latest, yet
  // each alert opens its own push, as checked below.
  application->deliverRemoteNotification({{"id", "1"}, {"aps", {{"alert", "第一条"}}}});
  application->deliverRemoteNotification({{"id", "2"}, {"aps", {{"alert", "第二条"}}}});
  EXPECT_EQ(app->strTempTitle(), "第二条");
  auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  alerts[0]->clickButtonAtIndex(1);
  driver.runUntilIdle();
  EXPECT_EQ(articles(), (std::vector<Article>{{"1", "第一条"}}));
  alerts[1]->clickButtonAtIndex(1);
  driver.runUntilIdle();
  // A second push opens a second article page on top of the first.
  EXPECT_EQ(articles(), (std::vector<Article>{{"1", "第一条"}, {"2", "第二条"}}));
}

TEST_F(AppDelegateEventsTest, RemoteControlRelayPostsOnlyTheFourCommands) {
  launch();
  std::vector<std::string> posted;
  // Records each radio status notification's status string; "?" marks a post without one.
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      DRQRadioViewStatusNotifiation, [&](const NSNotification& note) {
        EXPECT_EQ(note.object(), nullptr);
        posted.push_back(note.userInfoString(DRQRadioKeyStatus).value_or("?"));
      });
  struct Case {
    UIEventType type;
    UIEventSubtype subtype;
    std::vector<std::string> expected;
  };
  // Only play, pause, next and previous of the remote-control type are relayed, each under its own
  // constant name; other subtypes, and a remote-control subtype on a motion event, post nothing.
  const std::vector<Case> cases = {
      {UIEventTypeRemoteControl, UIEventSubtypeRemoteControlPlay, {"UIEventSubtypeRemoteControlPlay"}},
      {UIEventTypeRemoteControl, UIEventSubtypeRemoteControlPause, {"UIEventSubtypeRemoteControlPause"}},
      {UIEventTypeRemoteControl, UIEventSubtypeRemoteControlNextTrack, {"UIEventSubtypeRemoteControlNextTrack"}},
      {UIEventTypeRemoteControl,
       UIEventSubtypeRemoteControlPreviousTrack,
       {"UIEventSubtypeRemoteControlPreviousTrack"}},
      {UIEventTypeRemoteControl, UIEventSubtypeRemoteControlStop, {}},
      {UIEventTypeRemoteControl, UIEventSubtypeRemoteControlTogglePlayPause, {}},
      {UIEventTypeRemoteControl, UIEventSubtypeRemoteControlBeginSeekingForward, {}},
      {UIEventTypeMotion, UIEventSubtypeRemoteControlPlay, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subtype));
    posted.clear();
    app->remoteControlReceivedWithEvent(std::make_shared<UIEvent>(c.type, c.subtype));
    EXPECT_EQ(posted, c.expected);
  }
}

TEST_F(AppDelegateEventsTest, ResignActiveMarksTheRadioOnlyWhilePlaying) {
  launch();
  auto application = UIApplication::sharedApplication();
  auto player = CustomPlayer::sharedInstance();
  int songInfo = 0;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(DRQRadioViewSetSongInformationNotification,
                                                                        [&](const NSNotification&) { ++songInfo; });

  // Paused: nothing begins, nothing is posted.
  application->resignActive();
  EXPECT_FALSE(application->isReceivingRemoteControlEvents());
  EXPECT_FALSE(app->isFirstResponder());
  EXPECT_FALSE(player->isApplicationEnterBackground());
  EXPECT_EQ(songInfo, 0);
  application->becomeActive();

  // Playing: remote control on, first responder, background mark, lock screen.
  auto stations = std::vector{radioStation("1", "城市之声"), radioStation("2", "交通广播")};
  player->setDatalist(stations);
  player->setPlayobj(stations[0]);
  player->play();
  application->resignActive();
  EXPECT_TRUE(application->isReceivingRemoteControlEvents());
  EXPECT_TRUE(app->isFirstResponder());
  EXPECT_TRUE(player->isApplicationEnterBackground());
  EXPECT_EQ(songInfo, 1);
  EXPECT_EQ(lockScreenTitle(), "城市之声");

  // The lock screen's next-track now reaches the player through the relay.
  EXPECT_TRUE(application->deliverRemoteControlEvent(UIEventSubtypeRemoteControlNextTrack));
  // Next track moves from the first station to the second and the lock screen title follows.
  EXPECT_EQ(player->playobj(), stations[1]);
  EXPECT_EQ(lockScreenTitle(), "交通广播");
  EXPECT_TRUE(application->deliverRemoteControlEvent(UIEventSubtypeRemoteControlPause));
  EXPECT_FALSE(player->isPlaying());

  application->becomeActive();
  EXPECT_FALSE(player->isApplicationEnterBackground());
  // Once begun, remote-control events stay on.
  EXPECT_TRUE(application->isReceivingRemoteControlEvents());
}

TEST_F(AppDelegateEventsTest, DeviceTokenBindsTheChannelAndErrorsBecomeToasts) {
  launch();
  auto application = UIApplication::sharedApplication();
  // The bytes 0x01 and 0xAB read back as lower-case hex "01ab"; the explicit length keeps both
  // bytes.
  application->deliverDeviceToken(std::string("\x01\xab", 2));
  auto push = PushClient::shared();
  EXPECT_EQ(push->deviceTokenHex(), "01ab");
  ASSERT_EQ(push->pendingBindCount(), 1u);
  // A bind that succeeds with no error shows no failure toast.
  EXPECT_TRUE(push->completeBind(nlohmann::json::object(), nullptr));
  driver.runUntilIdle();
  EXPECT_EQ(driver.findViewWithText("绑定失败", false), nullptr);

  // A second token starts a second bind, whose error description becomes a toast.
  application->deliverDeviceToken("\x02");
  EXPECT_TRUE(push->completeBind(nullptr, NSError::withDescription("push", 3, "绑定失败了")));
  driver.runUntilIdle();
  EXPECT_NE(driver.findViewWithText("绑定失败了"), nullptr);

  application->deliverRemoteNotificationRegistrationError(NSError::withDescription("push", 4, "注册失败"));
  driver.runUntilIdle();
  EXPECT_NE(driver.findViewWithText("注册失败"), nullptr);
}

TEST_F(AppDelegateEventsTest, OpenURLIsTheSharingLibrarysAnswer) {
  launch();
  auto application = UIApplication::sharedApplication();
  auto share = ShareService::shared();
  for (bool answer : {true, false}) {
    share->setOpenURLAnswerForTesting(answer);
    auto url = NSURL::URLWithString("wx0123://oauth?code=1");
    EXPECT_EQ(application->deliverOpenURL(url, "com.tencent.xin"), answer);
    // Both the application's delivery path and a direct delegate call return the sharing service's
    // answer, and the URL reaches the service each time.
    EXPECT_EQ(app->application_handleOpenURL(application, url), answer);
    EXPECT_EQ(share->handledURLs().back(), url);
  }
}

}  // namespace
