/*
 * Tests the welcome guide that VQWelcomHelper::showWelcomeIfNeed adds to the key window: whether
 * it appears for a stored and an installed version, which picture set it uses for a screen height,
 * and how its three pages scroll and close. SetUp gives each test a 320 by 568 screen, a fresh key
 * window, an empty launch-image list from the portal and a reset helper. The guide is found after
 * each call by searching the window's subviews.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSBundle.h"
#include "foundation/NSUserDefaults.h"
#include "graphics/UIImage.h"
#include "shell/VQStartView.h"
#include "shell/VQWelcomHelper.h"
#include "shell/VQWelcomeView.h"
#include "support/PortalTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

class VQWelcomHelperTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    UITestDriver::resetAll();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 568));
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    // Every call to showWelcomeIfNeed fetches this list, so each test gets a canned empty reply
    // for it.
    portal.replyJSON(apiPath("startimg.php"), R"({"status":1,"list":[]})");
    VQWelcomHelper::resetForTesting();
  }
  void TearDown() override {
    NSBundle::mainBundle().resetForTesting();
    UIScreen::mainScreen()->resetToSetting();
    window.reset();
    UITestDriver::resetAll();
    PortalTest::TearDown();
  }
  std::shared_ptr<VQWelcomeView> guide() const {
    for (auto& v : window->subviews()) {
      if (auto g = std::dynamic_pointer_cast<VQWelcomeView>(v)) return g;
    }
    return nullptr;
  }
  static std::vector<std::string> pageNames(const VQWelcomeView& g) {
    std::vector<std::string> names;
    // A page without an image reads "none" and an image without a name reads "?", so a failed
    // comparison still shows what each page held.
    for (auto& body : g.bodys()) names.push_back(body->image() ? body->image()->name().value_or("?") : "none");
    return names;
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
};

TEST_F(VQWelcomHelperTest, GuideShowsOnlyForAHigherInstalledVersion) {
  struct Case {
    const char* name;
    std::optional<float> stored;
    const char* installed;
    bool guide;
    float storedAfter;
  };
  // A missing key reads 0, so a fresh 1.5 is higher and shows the guide, while "beta", read as 0,
  // is not. Versions compare as single decimals: "1.10" reads 1.1, below the stored 1.9, so no
  // guide shows. The stored value is never lowered.
  const std::vector<Case> cases = {
      {"fresh installation", std::nullopt, "1.5", true, 1.5f},
      {"same version again", 1.5f, "1.5", false, 1.5f},
      {"update", 1.4f, "1.5", true, 1.5f},
      {"downgrade", 1.6f, "1.5", false, 1.6f},
      {"1.9 to 1.10 reads 1.1", 1.9f, "1.10", false, 1.9f},
      {"not a number reads 0", std::nullopt, "beta", false, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Iterates over a copy because removeFromSuperview changes the subview list, and clears the
    // previous case's guide so guide() cannot find it.
    for (auto& v : std::vector<std::shared_ptr<UIView>>(window->subviews())) v->removeFromSuperview();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey("lastversion");
    if (c.stored) defaults.setFloat_forKey(*c.stored, "lastversion");
    NSBundle::mainBundle().setInfoValueForTesting("CFBundleShortVersionString", c.installed);
    const std::size_t before = portal.requestCount(apiPath("startimg.php"));

    VQWelcomHelper::showWelcomeIfNeed();
    EXPECT_EQ(guide() != nullptr, c.guide);
    EXPECT_EQ(defaults.floatForKey("lastversion"), c.storedAfter);
    // The launch-image list is fetched in every case.
    EXPECT_TRUE(portal.waitForRequests(apiPath("startimg.php"), before + 1));
    ASSERT_TRUE(waitUntilIdle());
    if (auto g = guide()) {
      EXPECT_EQ(g->frame(), UIScreen::mainScreen()->bounds());
      EXPECT_EQ(pageNames(*g),
                (std::vector<std::string>{"2guide1.jpg", "2guide2.jpg", "2guide3.jpg"}));  // 568 points: level 2
    }
  }
}

TEST_F(VQWelcomHelperTest, GuidePicturesFollowTheScreenLevel) {
  struct Case {
    double height;
    long level;
  };
  // Heights 480, 568, 667 and 736 give levels 1 to 4, and 812 gets level 1, as 480 does.
  for (const auto& c : std::vector<Case>{{480, 1}, {568, 2}, {667, 3}, {736, 4}, {812, 1}}) {
    SCOPED_TRACE(c.height);
    UIScreen::mainScreen()->setSize(CGSizeMake(375, c.height));
    // With no stored version each pass is a fresh installation, so the guide shows every time.
    NSUserDefaults::standardUserDefaults().removeObjectForKey("lastversion");
    for (auto& v : std::vector<std::shared_ptr<UIView>>(window->subviews())) v->removeFromSuperview();
    VQWelcomHelper::showWelcomeIfNeed();
    auto g = guide();
    ASSERT_TRUE(g);
    const std::string l = std::to_string(c.level);
    EXPECT_EQ(pageNames(*g), (std::vector<std::string>{l + "guide1.jpg", l + "guide2.jpg", l + "guide3.jpg"}));
  }
}

TEST_F(VQWelcomHelperTest, PagesLieSideBySideAndOnlyTheLastOneCloses) {
  VQWelcomHelper::showWelcomeIfNeed();
  auto g = guide();
  ASSERT_TRUE(g);
  const double w = g->bounds().size.width, h = g->bounds().size.height;
  ASSERT_EQ(g->bodys().size(), 3u);
  // Page k starts at x = k times the width: on a 320-point screen the third page starts at 640.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(g->bodys()[k]->frame(), CGRectMake(k * w, 0, w, h));
  EXPECT_EQ(g->scrollView()->contentSize(), CGSizeMake(3 * w, 0));
  EXPECT_EQ(g->button()->frame(), CGRectMake(2 * w, 0, w, h));
  EXPECT_TRUE(g->scrollView()->isPagingEnabled());
  EXPECT_FALSE(g->scrollView()->bounces());

  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    // The close control lies under the last page only: here it cannot be reached.
    EXPECT_FALSE(driver.tap(g->button()));
    // A tap in the middle of an early page must not close the guide either.
    driver.tapAtPoint(CGPointMake(w / 2, h / 2));
    driver.runUntilIdle();
    EXPECT_TRUE(g->window()) << "a tap on an early page closed the guide";
    // A leftward drag of 0.6 widths must land on the next page, so two passes reach the last page
    // at offset 2w.
    EXPECT_TRUE(driver.swipe(g->scrollView(), CGPointMake(-w * 0.6, 0)));
    driver.runUntilIdle();
  }
  EXPECT_EQ(g->scrollView()->contentOffset().x, 2 * w);
  auto touch = driver.tap(g->button());
  EXPECT_TRUE(touch) << touch.reason;
  driver.runUntilIdle();
  // Closing takes the guide off the window, so it has no window and guide() finds none.
  EXPECT_FALSE(g->window());
  EXPECT_FALSE(guide());
}

}  // namespace
