/*
 * Test fixture for the app shell: it resets shared singletons and settings around each test,
 * launches a fresh app delegate and drains the test driver until idle. Its helpers then read the
 * state the shell leaves behind: the navigation stack's class names, visible progress HUDs,
 * pending portal requests, read marks in the app's database and the lock-screen title. Tests must
 * call launch before the helpers that use app.
 */
#include "ShellTest.h"

#include "broadcast/CustomPlayer.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/TypeName.h"
#include "kits/DatabaseQueue.h"
#include "kits/ProgressHUD.h"
#include "kits/PushClient.h"
#include "kits/ShareService.h"
#include "media/AVAudioSession.h"
#include "media/MPNowPlayingInfoCenter.h"
#include "net/HTTPOperationQueue.h"
#include "portal/DRQDatabase.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "portal/VQLiveObj.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQWelcomHelper.h"
#include "shell/YYChcker.h"
#include "driver/ViewTreeDump.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIWindow.h"

void ShellTest::SetUp() {
  OrbentaTest::SetUp();
  UITestDriver::resetAll();
  UIDevice::currentDevice()->resetForTesting();
  UITabBarItem::resetAppearanceForTesting();
  ShareService::shared()->resetForTesting();
  PushClient::shared()->resetForTesting();
  AVAudioSession::sharedInstance()->resetForTesting();
  CustomPlayer::sharedInstance()->resetForTesting();
  MPNowPlayingInfoCenter::resetForTesting();
  VQWelcomHelper::resetForTesting();
  YYChcker::sharedChecker()->resetForTesting();
  Settings::resetForTesting();
  // Counts each launch pause in pauses; the lambda captures this, so TearDown clears the handler
  // first.
  AppDelegate::setLaunchPauseHandler([this](double) { ++pauses; });
  // Not a first run: no guide over the screens under test.
  NSUserDefaults::standardUserDefaults().setFloat_forKey(static_cast<float>(YYChcker::getInfoVersion()), "lastversion");
}

void ShellTest::TearDown() {
  AppDelegate::setLaunchPauseHandler(nullptr);
  app.reset();
  UITestDriver::resetAll();
  ShareService::shared()->resetForTesting();
  PushClient::shared()->resetForTesting();
  AVAudioSession::sharedInstance()->resetForTesting();
  CustomPlayer::sharedInstance()->resetForTesting();
  MPNowPlayingInfoCenter::resetForTesting();
  OrbentaTest::TearDown();
}

std::shared_ptr<AppDelegate> ShellTest::launch(const nlohmann::json& options) {
  // Replaces any app from an earlier launch, and runs the driver until idle so launch work is done
  // before returning.
  app = std::make_shared<AppDelegate>();
  UIApplication::sharedApplication()->launch(app, options);
  driver.runUntilIdle();
  return app;
}

std::shared_ptr<UINavigationController> ShellTest::navigation() const {
  // Returns null before launch, without a window, or when the root controller is not a navigation
  // controller.
  if (!app || !app->window()) return nullptr;
  return std::dynamic_pointer_cast<UINavigationController>(app->window()->rootViewController());
}

std::vector<std::string> ShellTest::stackClasses() const {
  std::vector<std::string> names;
  if (auto nav = navigation()) {
    for (auto& c : nav->viewControllers()) {
      names.push_back(TypeName::ofObject(*c));
    }
  }
  return names;
}

bool ShellTest::waitForTouchOverlaysToLeave(double seconds) {
  // Succeeds once every visible HUD has user interaction disabled; HUDs that let touches through
  // are not waited for.
  return waitFor(
      [] {
        for (const auto& hud : ProgressHUD::visibleHUDs()) {
          if (hud->isUserInteractionEnabled()) return false;
        }
        return true;
      },
      seconds);
}

bool ShellTest::waitForPortalReplies() {
  // Uses waitFor's default timeout; finishes when the portal client's operation queue is empty.
  return waitFor([] { return FCHTTPClient::sharedClient()->operationQueue()->operationCount() == 0; });
}

long ShellTest::readMarkCount() {
  // Stays -1 when the query returns no result set or no row.
  long count = -1;
  app->dbqueue()->inDatabase([&](Database& db) {
    auto rs = db.executeQuery("SELECT count(*) AS count FROM t_read");
    if (rs && rs->next()) count = rs->longLongIntForColumn("count");
  });
  return count;
}

bool ShellTest::insertReadMark(const std::string& itemId) {
  bool done = false;
  app->dbqueue()->inDatabase([&](Database& db) { done = DRQDatabase::insertReadMark(db, itemId); });
  return done;
}

std::shared_ptr<VQLiveObj> ShellTest::radioStation(const std::string& mid, const std::string& name) {
  auto station = std::make_shared<VQLiveObj>();
  station->mid = mid;
  station->name = name;
  station->liveurl = "http://127.0.0.1:9/radio/" + mid + ".mp3";
  return station;
}

std::optional<std::string> ShellTest::lockScreenTitle() {
  auto center = MPNowPlayingInfoCenter::defaultCenter();
  // Gives nullopt when there is no default center.
  return center ? center->stringValue(MPMediaItemPropertyTitle) : std::nullopt;
}
