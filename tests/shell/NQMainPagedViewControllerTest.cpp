/*
 * Exercises the app's root tab container after launch. It checks which tab and page show first,
 * that tab pages are built on first selection with no more than three kept, and how ChangeIndex
 * treats indexes out of range. It checks what the two navigation bar buttons open with and without
 * a logged-in user. It also checks that the live player on the video tab stops when covered or
 * left, and plays again only when uncovered on that tab. Helpers read the selected tab from the
 * tag of the tab bar's selected item, read the visible page from the container's pager, and tap
 * through the driver once the touch-blocking overlays have left.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellTest.h"
#include "account/NQPagedHuDongViewController.h"
#include "account/VQLoginViewController.h"
#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/NQLivePlayViewController.h"
#include "broadcast/NQPageVideoViewController.h"
#include "news/VQPagedNewsViewController.h"
#include "portal/FCUser.h"
#include "shell/DRQQRCodeViewController.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQMainViewController.h"
#include "shell/VQSettingViewController.h"
#include "shell/YYChcker.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBarItem.h"

namespace {

class NQMainPagedViewControllerTest : public ShellTest {
 protected:
  std::shared_ptr<NQMainPagedViewController> container() const { return app->mainvc(); }
  long selectedTab() const {
    auto item = container()->tabBar()->selectedItem();
    // With no selected item the helper returns -1, a value no tab has, since the tags run from 0
    // to 4.
    return item ? item->tag() : -1;
  }
  std::shared_ptr<UIViewController> visiblePage() const {
    return container()->pageViewController()->visibleController();
  }
  void tapTab(const std::string& title) {
    // The news tab's progress overlay takes the touches until its reply.
    ASSERT_TRUE(waitForTouchOverlaysToLeave());
    auto result = driver.tapText(title);
    ASSERT_TRUE(result) << title << ": " << result.reason;
    // Running until idle lets the tab switch, and any page it builds, finish before the caller
    // inspects them.
    driver.runUntilIdle();
  }
  void tapBarButton(const char* image) {
    // The news tab's progress overlay takes the touches until its reply.
    ASSERT_TRUE(waitForTouchOverlaysToLeave());
    auto result = driver.tapImageNamed(image);
    ASSERT_TRUE(result) << image << ": " << result.reason;
    driver.runUntilIdle();
  }
};

TEST_F(NQMainPagedViewControllerTest, LaunchShowsTheHomeTabWithSwipingOff) {
  launch();
  auto c = container();
  EXPECT_EQ(selectedTab(), 0);
  auto home = std::dynamic_pointer_cast<VQMainViewController>(visiblePage());
  ASSERT_TRUE(home);
  // The home page reports tab changes back to the container through its ChangeIndexDelegate.
  EXPECT_EQ(home->delegate().get(), static_cast<ChangeIndexDelegate*>(c.get()));
  EXPECT_FALSE(c->pageViewController()->scrollEnabled());
  // Swiping is off, so the swipe fails and the pager stays on page 0.
  EXPECT_FALSE(driver.swipe(c->pageViewController()->scrollView(), CGPointMake(-200, 0)));
  EXPECT_EQ(c->pageViewController()->currentPage(), 0u);
  EXPECT_EQ(YYChcker::sharedChecker()->checkCount(), 1);

  const CGRect screen = UIScreen::mainScreen()->bounds();
  // On a 568-high screen the bar sits at 568 - 49 - 64 = 455 and is 49 high, while the pager is
  // 568 - 64 - 54 = 450 high.
  EXPECT_EQ(c->tabBar()->frame().origin.y, screen.size.height - 49 - 64);
  EXPECT_EQ(c->tabBar()->frame().size.height, 49);
  EXPECT_EQ(c->pageViewController()->view()->frame().size.height, screen.size.height - 64 - 54);
  std::vector<std::string> titles;
  for (auto& item : c->tabBar()->items()) {
    titles.push_back(item->title().value_or(""));
    // Each tab's tag equals its position, so tag 0 is 首页 and tag 4 is 我的.
    EXPECT_EQ(item->tag(), static_cast<long>(titles.size() - 1));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"首页", "资讯", "视频", "互动", "我的"}));
  auto item = c->navigationItem();
  EXPECT_TRUE(item->titleView());
  EXPECT_TRUE(item->leftBarButtonItem());
  EXPECT_TRUE(item->rightBarButtonItem());
}

TEST_F(NQMainPagedViewControllerTest, TabsAreMadeLazilyAndAtMostThreeAreKept) {
  launch();
  auto pager = container()->pageViewController();
  // Only the home page exists right after launch.
  EXPECT_EQ(pager->indexForControllers().size(), 1u);

  tapTab("资讯");
  EXPECT_EQ(selectedTab(), 1);
  auto news = std::dynamic_pointer_cast<VQPagedNewsViewController>(visiblePage());
  ASSERT_TRUE(news);
  EXPECT_EQ(news->typeLmid(), "1");
  tapTab("视频");
  EXPECT_TRUE(std::dynamic_pointer_cast<NQPageVideoViewController>(visiblePage()));
  tapTab("互动");
  EXPECT_TRUE(std::dynamic_pointer_cast<NQPagedHuDongViewController>(visiblePage()));
  EXPECT_LE(pager->indexForControllers().size(), 3u);
  tapTab("我的");
  EXPECT_TRUE(std::dynamic_pointer_cast<VQSettingViewController>(visiblePage()));
  EXPECT_LE(pager->indexForControllers().size(), 3u);
  // Moving to 我的 dropped the home page, the entry keyed 0, to stay within three pages.
  EXPECT_EQ(pager->indexForControllers().count(0), 0u);  // the home page went
  tapTab("首页");
  EXPECT_TRUE(std::dynamic_pointer_cast<VQMainViewController>(visiblePage()));
  EXPECT_LE(pager->indexForControllers().size(), 3u);
}

TEST_F(NQMainPagedViewControllerTest, ChangeIndexSelectsTabAndPageAndIgnoresOthers) {
  launch();
  auto c = container();
  struct Case {
    long index;
    long expected;
  };
  // Indexes outside 0 to 4 keep the previous selection: after 3, both -1 and 5 leave 3, and after
  // 1, 100 leaves 1.
  const std::vector<Case> cases = {{3, 3}, {-1, 3}, {5, 3}, {1, 1}, {100, 1}, {4, 4}, {0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.index);
    c->ChangeIndex(k.index);
    driver.runUntilIdle();
    EXPECT_EQ(selectedTab(), k.expected);
    EXPECT_EQ(c->pageViewController()->currentPage(), static_cast<std::uint64_t>(k.expected));
  }
  // No case pushed a screen onto the navigation stack.
  EXPECT_EQ(stackClasses().size(), 1u);
}

TEST_F(NQMainPagedViewControllerTest, RightBarButtonWithAndWithoutAUser) {
  launch();
  container()->ChangeIndex(1);
  driver.runUntilIdle();

  // Nobody logged in: the log-in screen, whose callback changes nothing.
  tapBarButton("menu-button-right.png");
  auto login = std::dynamic_pointer_cast<VQLoginViewController>(navigation()->topViewController());
  ASSERT_TRUE(login);
  ASSERT_TRUE(login->loginBlock());
  // Calling the log-in callback by hand checks that it leaves the selected tab alone.
  login->loginBlock()();
  navigation()->popViewControllerAnimated(true);
  driver.advance(1);
  EXPECT_EQ(navigation()->topViewController(), container());
  EXPECT_EQ(selectedTab(), 1);

  // Logged in: the personal centre tab, nothing pushed.
  auto user = std::make_shared<FCUser>();
  user->mid = "9";
  user->name = "lanvey";
  // With a saved user, the same button switches to tab 4 instead of pushing a screen.
  ASSERT_TRUE(FCUser::saveCurrentUser(user));
  tapBarButton("menu-button-right.png");
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  EXPECT_EQ(selectedTab(), 4);
  EXPECT_TRUE(std::dynamic_pointer_cast<VQSettingViewController>(visiblePage()));
}

TEST_F(NQMainPagedViewControllerTest, LeftBarButtonOpensTheScanner) {
  launch();
  tapBarButton("menu-button-left.png");
  driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<DRQQRCodeViewController>(navigation()->topViewController()));
}

TEST_F(NQMainPagedViewControllerTest, VideoTabStopsWhenCoveredAndPlaysWhenUncovered) {
  launch();
  auto c = container();
  c->ChangeIndex(2);
  driver.runUntilIdle();
  auto video = std::dynamic_pointer_cast<NQPageVideoViewController>(visiblePage());
  ASSERT_TRUE(video);
  auto tv = std::dynamic_pointer_cast<NQLivePlayViewController>(video->pageViewController()->visibleController());
  ASSERT_TRUE(tv);
  tv->play(std::string("http://127.0.0.1:1/tv1.m3u8"));
  driver.runUntilIdle();
  auto livePlaying = [&] { return tv->moviePlayer()->playbackState() == MPMoviePlaybackStatePlaying; };
  ASSERT_TRUE(livePlaying());

  // Opening a show pushes a screen over the container, which stops the live player; popping it
  // resumes playback because the video tab is still the visible page.
  c->startShow_title(std::string("8"), std::string("标题"));
  driver.advance(1);
  EXPECT_FALSE(livePlaying());
  navigation()->popViewControllerAnimated(true);
  driver.advance(1);
  EXPECT_TRUE(livePlaying());

  // Leaving the video tab stops it; with another tab visible the pop does
  // not start it again.
  c->ChangeIndex(1);
  driver.runUntilIdle();
  EXPECT_FALSE(livePlaying());
  // With tab 1 visible, pushing and popping a show, here one without a title, does not start the
  // player again.
  c->startShow_title(std::string("9"), std::nullopt);
  driver.advance(1);
  navigation()->popViewControllerAnimated(false);
  driver.advance(1);
  EXPECT_FALSE(livePlaying());
}

}  // namespace
