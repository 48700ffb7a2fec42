/*
 * Tests YYChcker, the process-wide checker that asks updateios.php for the latest version and
 * answers with an update alert, a "已经是最新版本" toast or nothing. The flag given to updatecheck
 * decides the quiet cases: with 1 a reply offering nothing newer shows the toast, and any other
 * value shows nothing unless there is an update. Each alert keeps its own download address, which
 * its second button opens only for http and https. SetUp fixes the installed version at 1.5. SetUp
 * and TearDown both reset the checker because it outlives each test.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSBundle.h"
#include "foundation/NSLog.h"
#include "kits/ProgressHUD.h"
#include "portal/Settings.h"
#include "shell/YYChcker.h"
#include "support/PortalTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

class YYChckerTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    UITestDriver::resetAll();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    // The shared checker keeps its last address and its count of checks from one test to the next,
    // so it is cleared before and after.
    checker()->resetForTesting();
    NSBundle::mainBundle().setInfoValueForTesting("CFBundleShortVersionString", "1.5");
  }
  void TearDown() override {
    checker()->resetForTesting();
    NSBundle::mainBundle().resetForTesting();
    window.reset();
    UITestDriver::resetAll();
    PortalTest::TearDown();
  }
  static std::shared_ptr<YYChcker> checker() { return YYChcker::sharedChecker(); }

  // Runs one check against the canned reply and waits until it was answered.
  void check(long flag) {
    // Counting requests first makes the wait below pass only for the request this call makes, not
    // for one left from an earlier case.
    const std::size_t before = portal.requestCount(apiPath("updateios.php"));
    checker()->updatecheck(flag);
    ASSERT_TRUE(portal.waitForRequests(apiPath("updateios.php"), before + 1));
    ASSERT_TRUE(waitForPortalReplies());
    // Runs the queued UI work so that an alert or toast raised by the reply is visible when the
    // caller looks.
    driver.runUntilIdle();
  }
  static std::vector<std::string> toasts() {
    std::vector<std::string> texts;
    for (auto& hud : ProgressHUD::visibleHUDs()) texts.push_back(hud->labelText());
    return texts;
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
};

TEST_F(YYChckerTest, ReplyTableDecidesBetweenAlertToastAndNothing) {
  enum Outcome { Alert, Toast, Nothing };
  struct Case {
    const char* name;
    std::string body;
    long flag;
    Outcome expected;
  };
  // An alert needs status 1, as a number or a string, and a version above the installed 1.5, also
  // as a number or a string: "2" reads 2 > 1.5. Every other reply counts as nothing newer,
  // including arrays, bare values and a version that is not a number. It shows a toast when the
  // flag is 1 and nothing for 0 or any other flag.
  const std::vector<Case> cases = {
      {"status 1, higher, silent", R"({"status":1,"version":"1.6","msg":"m","apkurl":"http://x/a"})", 0, Alert},
      {"status 1, higher, asked", R"({"status":1,"version":1.6,"msg":"m","apkurl":"http://x/a"})", 1, Alert},
      {"status \"1\", higher, silent", R"({"status":"1","version":"2","apkurl":"http://x/a"})", 0, Alert},
      {"status \"1\", higher, asked", R"({"status":"1","version":"2","apkurl":"http://x/a"})", 1, Alert},
      {"status 1, equal, silent", R"({"status":1,"version":"1.5"})", 0, Nothing},
      {"status 1, equal, asked", R"({"status":1,"version":"1.5"})", 1, Toast},
      {"status 1, lower, asked", R"({"status":1,"version":"1.4"})", 1, Toast},
      {"status 1, lower, silent", R"({"status":1,"version":"1.4"})", 0, Nothing},
      {"status \"1\", equal, asked", R"({"status":"1","version":1.5})", 1, Toast},
      {"status 0, higher, asked", R"({"status":0,"version":"9"})", 1, Toast},
      {"status 0, higher, silent", R"({"status":0,"version":"9"})", 0, Nothing},
      {"status 0, lower, asked", R"({"status":0,"version":"1"})", 1, Toast},
      {"no status, higher, asked", R"({"version":"9"})", 1, Toast},
      {"no status, higher, silent", R"({"version":"9"})", 0, Nothing},
      {"no status, equal, asked", R"({"version":"1.5"})", 1, Toast},
      {"version not a number, asked", R"({"status":1,"version":"new"})", 1, Toast},
      {"other flag counts as silent", R"({"status":1,"version":"1.5"})", 2, Nothing},
      {"array, asked", R"([{"status":1,"version":"9"}])", 1, Toast},
      {"array, silent", R"([1,2])", 0, Nothing},
      {"bare value, asked", R"(7)", 1, Toast},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's alerts and HUDs are cleared so that each case's counts are its own.
    UIAlertView::resetForTesting();
    ProgressHUD::hideAllHUDsForView_animated(window, false);
    driver.runUntilIdle();
    portal.replyJSON(apiPath("updateios.php"), c.body);
    check(c.flag);
    const auto alerts = UIAlertView::visibleAlerts();
    EXPECT_EQ(alerts.size(), c.expected == Alert ? 1u : 0u);
    EXPECT_EQ(toasts(), c.expected == Toast ? std::vector<std::string>{"已经是最新版本"} : std::vector<std::string>{});
    if (c.expected == Alert && !alerts.empty()) {
      EXPECT_EQ(alerts[0]->title(), "更新");
      EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"以后再说", "更新"}));
      EXPECT_EQ(alerts[0]->cancelButtonIndex(), 0);
      // The address from this alert's reply becomes the checker's updateUrl.
      EXPECT_EQ(checker()->updateUrl(), "http://x/a");
    }
  }
  // The request is a plain GET without parameters.
  auto request = portal.lastRequest(apiPath("updateios.php"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_TRUE(request->query.empty());
}

TEST_F(YYChckerTest, FailuresAreLoggedAndShowNothingEvenWhenAsked) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // The refused connection comes last because its new server root and rebuilt client stay in place
  // for any case after it.
  const std::vector<Case> cases = {
      {"HTTP 500", [&] { portal.replyStatus(apiPath("updateios.php"), 500); }},
      {"not JSON", [&] { portal.replyJSON(apiPath("updateios.php"), "<html>new version</html>"); }},
      {"refused connection",
       [&] {
         // Points the server root at the test portal's closed port and drops the shared client so
         // that the next check uses the new root.
         Settings::setServerRoot(TestPortal::closedPortURL());
         FCHTTPClient::resetSharedClientForTesting();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    Log::beginCapture();
    checker()->updatecheck(1);
    // The logged line marks the end of a failed check. Waiting until idle afterwards gives any
    // late alert or toast time to appear before the checks below.
    ASSERT_TRUE(waitFor([] { return !Log::captured().empty(); }));
    ASSERT_TRUE(waitUntilIdle());
    const auto lines = Log::endCapture();
    // Each failure logs exactly one line, whichever way it failed.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(toasts().empty());
  }
}

TEST_F(YYChckerTest, VersionsAreReadAsSingleDecimalNumbers) {
  struct Case {
    const char* installed;
    double expected;
  };
  // The expected values are float literals widened to double, so exact equality holds only for a
  // version read in float precision. "1.10" reads 1.1, "2.0.1" stops at its second dot and reads
  // 2.0, and "beta" reads 0.
  for (const auto& c : std::vector<Case>{{"1.9", 1.9f}, {"1.10", 1.1f}, {"2.0.1", 2.0f}, {"beta", 0}, {"3", 3}}) {
    SCOPED_TRACE(c.installed);
    NSBundle::mainBundle().setInfoValueForTesting("CFBundleShortVersionString", c.installed);
    EXPECT_EQ(YYChcker::getInfoVersion(), c.expected);
  }

  // Installed 1.9, published 1.10: nothing newer.
  NSBundle::mainBundle().setInfoValueForTesting("CFBundleShortVersionString", "1.9");
  portal.replyJSON(apiPath("updateios.php"), R"({"status":1,"version":"1.10","apkurl":"http://x/a"})");
  check(1);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_EQ(toasts(), std::vector<std::string>{"已经是最新版本"});
  // With no alert raised, no address is stored.
  EXPECT_FALSE(checker()->updateUrl());
}

TEST_F(YYChckerTest, EachAlertOpensItsOwnHttpAddress) {
  auto application = UIApplication::sharedApplication();
  portal.replyJSON(apiPath("updateios.php"),
                   R"({"status":1,"version":"2","msg":"新版","apkurl":"http://a/first.apk"})");
  check(0);
  portal.replyJSON(apiPath("updateios.php"), R"({"status":1,"version":"2","apkurl":"https://b/second.apk"})");
  check(0);
  // Both alerts stay visible. updateUrl holds only the later address, yet each alert's second
  // button opens the address from its own reply, in click order.
  auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]->message(), "新版");
  EXPECT_FALSE(alerts[1]->message());  // no "msg": no message
  EXPECT_EQ(checker()->updateUrl(), "https://b/second.apk");

  alerts[0]->clickButtonAtIndex(1);
  alerts[1]->clickButtonAtIndex(1);
  EXPECT_EQ(application->openedURLs(), (std::vector<std::string>{"http://a/first.apk", "https://b/second.apk"}));

  // "以后再说" opens nothing; neither does an address that is not http(s) or missing.
  struct Case {
    const char* name;
    std::string body;
    long button;
  };
  // Button 0 is "以后再说". The other cases tap "更新" on an address that is not http(s), is missing or
  // cannot be read, and none of them opens anything, so the count stays at the two opened above.
  const std::vector<Case> cases = {
      {"later", R"({"status":1,"version":"2","apkurl":"http://a/x"})", 0},
      {"file address", R"({"status":1,"version":"2","apkurl":"file:///etc/passwd"})", 1},
      {"script address", R"j({"status":1,"version":"2","apkurl":"javascript:alert(1)"})j", 1},
      {"no address", R"({"status":1,"version":"2"})", 1},
      {"not an address", R"({"status":1,"version":"2","apkurl":"::"})", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON(apiPath("updateios.php"), c.body);
    check(0);
    auto shown = UIAlertView::visibleAlerts();
    // The alerts clicked earlier are gone, so each case sees only the one its own check raised.
    ASSERT_EQ(shown.size(), 1u);
    shown[0]->clickButtonAtIndex(c.button);
    EXPECT_EQ(application->openedURLs().size(), 2u);
  }
}

TEST_F(YYChckerTest, OneCheckerForTheProcess) {
  EXPECT_EQ(YYChcker::sharedChecker(), YYChcker::sharedChecker());
  portal.replyJSON(apiPath("updateios.php"), R"({"status":1,"version":"1"})");
  check(0);
  check(1);
  // Silent and asked checks both go through the one shared instance, and each of them counts.
  EXPECT_EQ(checker()->checkCount(), 2);
}

}  // namespace

// A person's keys on the offer: Escape is its 以后再说 and opens nothing,
// Return its 更新.
TEST_F(YYChckerTest, EscapeLeavesTheOfferAndReturnOpensIt) {
  auto application = UIApplication::sharedApplication();
  portal.replyJSON(apiPath("updateios.php"), R"({"status":1,"version":"2","apkurl":"http://a/new.apk"})");
  check(0);
  ASSERT_TRUE(driver.cancelDialog());
  EXPECT_FALSE(driver.isDialogShowing());
  EXPECT_TRUE(application->openedURLs().empty());
  // The first offer is closed, so a second check raises a fresh one, and confirming it opens its
  // address once.
  check(0);
  ASSERT_TRUE(driver.confirmDialog());
  EXPECT_EQ(application->openedURLs(), std::vector<std::string>{"http://a/new.apk"});
}
