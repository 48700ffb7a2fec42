/*
 * Tests the application delegate's start-up. A StartupJournal records, in order, the calls that
 * the audio session, the sharing service and the push client report through their call observers.
 * Between them it places selected captured log lines, and at the sharing and push calls it adds
 * marks for the window, welcome and notification state at that moment. A parameterized test runs
 * five variants and compares the journal with a list built by tail: multitasking off, a refused
 * audio category or activation, and a database path blocked by a folder. The other tests cover
 * several launch outcomes: settings handed to sharing and push without being logged, data kept
 * across a relaunch, an orphaned password and picked temporary files removed, and a notification
 * launch opening its article.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellTest.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "kits/DatabaseQueue.h"
#include "kits/PushClient.h"
#include "kits/SecureStore.h"
#include "kits/ShareService.h"
#include "media/AVAudioSession.h"
#include "news/GWebViewController.h"
#include "portal/DRQDatabase.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQWelcomHelper.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// The start-up as one journal: the calls of the audio session, the sharing
// library and the push client, the log lines in between, and marks of what
// the application object and the delegate have done at each step.
class StartupJournal {
 public:
  // Log capture starts here so that captured lines line up with the observed calls. Each observer
  // captures this, so the journal must outlive the launch. app_ is bound to the caller's pointer,
  // so observers read the delegate created after the journal.
  explicit StartupJournal(std::shared_ptr<AppDelegate>& app) : app_(app) {
    Log::beginCapture();
    AVAudioSession::sharedInstance()->setCallObserver([this](const std::string& c) { add(c); });
    ShareService::shared()->setCallObserver([this](const std::string& c) {
      // The window mark is taken only at setAppKey and added before the call's name, so an
      // expected list has "[window made]" directly ahead of "setAppKey".
      if (c == "setAppKey") add(app_ && app_->window() ? "[window made]" : "[no window]");
      add(c);
    });
    PushClient::shared()->setCallObserver([this](const std::string& c) {
      auto application = UIApplication::sharedApplication();
      auto window = app_ ? app_->window() : nullptr;
      // A mark is added only for a state that holds at the moment of a push call. In every
      // expected list all three marks sit just before "registerChannel:production", so a push call
      // made before the window was shown, or before the welcome or notification registration,
      // changes the journal.
      if (window && window->isKeyWindow() && !window->isHidden() && window->rootViewController()) {
        add("[window key and visible]");
      }
      if (VQWelcomHelper::showCount() > 0) add("[welcome]");
      if (application->remoteNotificationRegistrationCount() > 0) add("[remote notifications]");
      add(c);
    });
  }
  // Pairs with the beginCapture in the constructor, so capture ends on every exit from the test,
  // an assertion failure included.
  ~StartupJournal() { Log::endCapture(); }

  // Pending log lines are flushed before the entry is appended, so a line logged before a call
  // lands ahead of that call in the journal.
  void add(const std::string& entry) {
    flushLog();
    entries.push_back(entry);
  }
  // Picks up lines logged after the last observed call, such as the table lines that the expected
  // lists place after the sharing calls.
  std::vector<std::string> finish() {
    flushLog();
    return entries;
  }

  std::vector<std::string> entries;

 private:
  // logged_ counts the captured lines already examined, so each line is looked at once even though
  // captured() is read again on every add.
  void flushLog() {
    auto lines = Log::captured();
    for (; logged_ < lines.size(); ++logged_) {
      // Only the start-up's own lines, not the screens' diagnostics.
      const std::string& line = lines[logged_];
      // The "Category error" test matches both audio messages, "set Category error:" and "active
      // Category error:", which the variants expect in different places.
      if (line.find("创建表") != std::string::npos || line.find("Category error") != std::string::npos) {
        entries.push_back("log " + line);
      }
    }
  }
  // A reference to the test's own pointer, not a copy; that pointer must outlive the journal.
  std::shared_ptr<AppDelegate>& app_;
  std::size_t logged_ = 0;
};

// Builds the expected journal. The pause comes first, then the audio calls only when multitasking
// is on, then the window mark and the four sharing calls, then the table lines, and finally the
// three push marks and the channel. Example: tail(false, {}, kTablesOK) gives 1 + 5 + 2 + 4 = 12
// entries, and the plain case gives 14.
std::vector<std::string> tail(bool multitasking, const std::vector<std::string>& audio,
                              const std::vector<std::string>& tables) {
  std::vector<std::string> journal{"pause 0.5"};
  if (multitasking) journal.insert(journal.end(), audio.begin(), audio.end());
  journal.insert(journal.end(),
                 {"[window made]", "setAppKey", "setWXAppId:appSecret:url:", "setQQWithAppId:appKey:url:",
                  "hideNotInstallPlatforms:qq,qzone,wxsession,wxtimeline"});
  journal.insert(journal.end(), tables.begin(), tables.end());
  journal.insert(journal.end(),
                 {"[window key and visible]", "[welcome]", "[remote notifications]", "registerChannel:production"});
  return journal;
}

const std::vector<std::string> kAudioOK{"setCategory:AVAudioSessionCategoryPlayback", "setActive:YES"};
const std::vector<std::string> kTablesOK{"log 创建表成功", "log 创建表成功2"};

class AppDelegateStartupTest : public ShellTest {};

// Each start-up variant in a fresh application, sandbox and run loop.
class AppDelegateStartupVariantTest : public AppDelegateStartupTest,
                                      public ::testing::WithParamInterface<std::size_t> {};
// Must equal the size of the cases table; the ASSERT_EQ in the test enforces this, so a new case
// also needs this count raised.
constexpr std::size_t kAppDelegateStartupVariantTestCount = 5;

TEST_P(AppDelegateStartupVariantTest, JournalFollowsTheStartUpOrderInEveryVariant) {
  // The errors are built once, so the expected log lines can embed their exact descriptions.
  auto categoryError = NSError::withDescription("AVFoundationErrorDomain", -11800, "category refused");
  auto activeError = NSError::withDescription("AVFoundationErrorDomain", -11801, "activation refused");
  struct Case {
    const char* name;
    bool multitasking;
    bool categoryFails;
    bool activationFails;
    bool tableFails;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"plain", true, false, false, false, tail(true, kAudioOK, kTablesOK)},
      {"no multitasking", false, false, false, false, tail(false, {}, kTablesOK)},
      {"category error, activation still runs", true, true, false, false,
       tail(true,
            {"setCategory:AVAudioSessionCategoryPlayback", "log set Category error:" + categoryError->description(),
             "setActive:YES"},
            kTablesOK)},
      {"activation error", true, false, true, false,
       tail(true,
            {"setCategory:AVAudioSessionCategoryPlayback", "setActive:YES",
             "log active Category error:" + activeError->description()},
            kTablesOK)},
      {"tables cannot be made", true, false, false, true, tail(true, kAudioOK, {"log 创建表失败", "log 创建表失败2"})},
  };
  ASSERT_EQ(std::size(cases), kAppDelegateStartupVariantTestCount) << "each case runs as a test of its own";
  const auto& c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  UIDevice::currentDevice()->setMultitaskingSupported(c.multitasking);
  if (c.categoryFails) AVAudioSession::sharedInstance()->setCategoryErrorForTesting(categoryError);
  if (c.activationFails) AVAudioSession::sharedInstance()->setActivationErrorForTesting(activeError);
  // The expected list then holds the two failure lines in place of the two success lines.
  if (c.tableFails) std::filesystem::create_directories(DRQDatabase::databasePath());  // a folder, not a file
  // A badge of 7 and a light status bar are set up front, so the checks below show that start-up
  // resets the badge to 0 and the style to the default before the pause.
  UIApplication::sharedApplication()->setApplicationIconBadgeNumber(7);
  UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleLightContent);

  StartupJournal journal(app);
  // The handler stands in for the launch wait and records it. Exactly 0.5 is written as "0.5"; any
  // other value goes through to_string, so a mismatch shows up, e.g. as "pause 1.000000".
  AppDelegate::setLaunchPauseHandler([&](double seconds) {
    // The status bar is set before the pause.
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyleDefault);
    journal.add("pause " + std::string(seconds == 0.5 ? "0.5" : std::to_string(seconds)));
  });
  // Assigned after the journal exists; the journal's reference to app makes the new delegate
  // visible to the observers.
  app = std::make_shared<AppDelegate>();
  EXPECT_TRUE(app->application_didFinishLaunchingWithOptions(UIApplication::sharedApplication(), nullptr));
  EXPECT_EQ(journal.finish(), c.expected);

  auto application = UIApplication::sharedApplication();
  EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
  // The category stays SoloAmbient unless multitasking is on and the Playback category was
  // accepted.
  EXPECT_EQ(AVAudioSession::sharedInstance()->category(),
            c.multitasking && !c.categoryFails ? AVAudioSessionCategoryPlayback : AVAudioSessionCategorySoloAmbient);
  ASSERT_TRUE(app->mainvc());
  // The window's root must be a navigation controller whose first screen is mainvc, and the window
  // must span the screen's width.
  auto nav = std::dynamic_pointer_cast<UINavigationController>(app->window()->rootViewController());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->viewControllers().front(), app->mainvc());
  EXPECT_EQ(app->window()->frame().size.width, UIScreen::mainScreen()->bounds().size.width);
}

// Range excludes its end, so this runs indices 0 to 4, one test per case.
INSTANTIATE_TEST_SUITE_P(EachCase, AppDelegateStartupVariantTest, ::testing::Range<std::size_t>(0, kAppDelegateStartupVariantTestCount));

TEST_F(AppDelegateStartupTest, HandsOverSettingsAndRegistersForNotifications) {
  Settings::setServerRoot(std::string("http://portal.example/"));
  Settings::setValue(Settings::kShareAppKey, std::string("0123456789abcdef01234567"));
  Settings::setValue(Settings::kWechatAppId, std::string("wx0123456789abcdef"));
  Settings::setValue(Settings::kWechatAppSecret, std::string("0123456789abcdef0123456789abcdef"));
  Settings::setValue(Settings::kQQAppId, std::string("1101234567"));
  Settings::setValue(Settings::kQQAppKey, std::string("AbCdEf0123456789"));
  Settings::setValue(Settings::kPushApiKey, std::string("ABCDEFGHIJKLMNOPQRSTUVWX"));
  Log::beginCapture();
  launch();
  auto lines = Log::endCapture();

  auto share = ShareService::shared();
  EXPECT_EQ(share->appKey(), "0123456789abcdef01234567");
  EXPECT_EQ(share->wechatAppId(), "wx0123456789abcdef");
  EXPECT_EQ(share->wechatAppSecret(), "0123456789abcdef0123456789abcdef");
  // The server root's trailing slash is absent from the URL handed to WeChat and QQ.
  EXPECT_EQ(share->wechatURL(), "http://portal.example");
  EXPECT_EQ(share->qqAppId(), "1101234567");
  EXPECT_EQ(share->qqAppKey(), "AbCdEf0123456789");
  EXPECT_EQ(share->qqURL(), "http://portal.example");
  auto push = PushClient::shared();
  EXPECT_EQ(push->apiKey(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(push->pushMode(), PushModeProduction);
  EXPECT_FALSE(push->firstAction() || push->secondAction() || push->category() || push->isDebug());
  // "0123456789abcdef" occurs in the share key, the WeChat id and the WeChat secret, and
  // "ABCDEFGHIJKLMNOP" begins the push key; no log line of the launch may contain either.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
    EXPECT_EQ(line.find("ABCDEFGHIJKLMNOP"), std::string::npos) << line;
  }

  auto application = UIApplication::sharedApplication();
  // Registration happens exactly once, with badge, sound and alert together.
  EXPECT_EQ(application->remoteNotificationRegistrationCount(), 1);
  EXPECT_EQ(application->registeredNotificationTypes(),
            unsigned(UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert));
  EXPECT_EQ(application->applicationState(), UIApplicationStateActive);
  EXPECT_EQ(app->dbqueue()->path(), FileUtil::join(Sandbox::documentsDirectory(), "drq.db"));
}

TEST_F(AppDelegateStartupTest, SecondLaunchFindsTablesAndRowsInPlace) {
  launch();
  ASSERT_TRUE(app->dbqueue()->inDatabase([](Database& db) { EXPECT_TRUE(DRQDatabase::insertReadMark(db, "7")); }));

  // The process starts again on the same sandbox.
  app.reset();
  // Clearing the drivers between launches stands in for a new process, while the sandbox's files
  // remain.
  UITestDriver::resetAll();
  Log::beginCapture();
  launch();
  auto lines = Log::endCapture();
  // A launch on an existing database still logs both success lines.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "创建表成功"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "创建表成功2"), lines.end());
  // The read mark inserted during the first run must be found by the second.
  app->dbqueue()->inDatabase([](Database& db) { EXPECT_TRUE(DRQDatabase::isRead(db, "7")); });
}

// A logged-in user keeps the password across a launch; a password that a
// run killed between the two writes of a log-in (or the two removals of a
// log-out) left without its user is gone after the next one.
TEST_F(AppDelegateStartupTest, LaunchRemovesAPasswordLeftWithoutItsUser) {
  const auto item = [] {
    return SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount());
  };
  auto user = std::make_shared<FCUser>();
  user->initWithDictionary({{"id", "8"}, {"name", "lanvey"}, {"truename", "兰维市民"}});
  user->pwd = "demo123";
  ASSERT_TRUE(FCUser::saveCurrentUser(user));
  launch();
  EXPECT_EQ(item(), "demo123");
  auto current = FCUser::currentUser();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->pwd, "demo123");

  // The process starts again on the same sandbox, its archive gone.
  app.reset();
  UITestDriver::resetAll();
  // Removing only the saved user archive leaves the password without its user; the next launch
  // must then delete that password too.
  ASSERT_TRUE(FileUtil::removeItem(FCUser::userSavedPath()));
  launch();
  EXPECT_EQ(item(), std::nullopt);
  EXPECT_EQ(FCUser::currentUser(), nullptr);
}

// Photos and videos picked for uploads in an earlier run, and their
// previews, go at the next launch; other files of the temporary folder stay.
TEST_F(AppDelegateStartupTest, LaunchRemovesPickedFilesOfEarlierRuns) {
  const std::string tmp = Sandbox::temporaryDirectory();
  std::filesystem::create_directories(tmp);
  const std::vector<std::string> picked = {"o_1700000000123.jpg", "t_1700000000123.jpg", "o_17000000005.mp4",
                                           "t_170000000099.jpg"};
  // Each kept name resembles a picked one but differs in its prefix, its digit run or its
  // extension, so the test pins how narrowly launch matches picked files.
  const std::vector<std::string> kept = {"export.mp4", "o_notes.jpg", "t_1700.png", "photo_1.jpg", "o_12.jpg.tmp"};
  for (const auto& name : picked) ASSERT_TRUE(FileUtil::writeFileAtomically(FileUtil::join(tmp, name), "x"));
  for (const auto& name : kept) ASSERT_TRUE(FileUtil::writeFileAtomically(FileUtil::join(tmp, name), "x"));
  launch();
  for (const auto& name : picked) EXPECT_FALSE(FileUtil::exists(FileUtil::join(tmp, name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(FileUtil::exists(FileUtil::join(tmp, name))) << name;
}

TEST_F(AppDelegateStartupTest, LaunchFromANotificationOpensItsArticleAtOnce) {
  nlohmann::json payload = {{"id", "0042"}, {"aps", {{"alert", "台风预警"}}}};
  launch({{UIApplicationLaunchOptionsRemoteNotificationKey, payload}});
  // The article page is pushed directly above the main pager during launch, with no further input.
  EXPECT_EQ(stackClasses(), (std::vector<std::string>{"NQMainPagedViewController", "GWebViewController"}));
  auto page = std::dynamic_pointer_cast<GWebViewController>(navigation()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->dataObj()->mid, "0042");
  EXPECT_EQ(page->dataObj()->name, "台风预警");
  EXPECT_EQ(page->collectionType(), 0);
  EXPECT_EQ(page->URL()->absoluteString(), FCUtil::webUrlStringWithID(std::string("0042")));
  // The push client receives the same launch options, payload included.
  EXPECT_EQ(PushClient::shared()->launchOptions()[UIApplicationLaunchOptionsRemoteNotificationKey], payload);
  EXPECT_EQ(UIApplication::sharedApplication()->applicationIconBadgeNumber(), 0);
}

}  // namespace
