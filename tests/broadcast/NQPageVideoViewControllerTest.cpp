/*
 * Tests NQPageVideoViewController, the video tab: a segment bar of five categories and a pager
 * that builds one page per index, the TV page first. SetUp scripts replies for a two-channel TV
 * list, a news list and an empty sub-column list, so each page type can load. The fixture uses a
 * subclass that counts segment selections, which lets a test tell a selection made through the bar
 * from one caused by swiping the pager. select() calls the same segment callback a tap reaches,
 * then waits out overlays and timed work.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/NQBroadcastViewController.h"
#include "broadcast/NQLiveGridListViewController.h"
#include "broadcast/NQLivePlayViewController.h"
#include "broadcast/NQPageVideoViewController.h"
#include "media/ScriptedMediaBackend.h"
#include "net/Reachability.h"
#include "news/NQLMGridViewController.h"
#include "news/NewsScreenTest.h"
#include "news/VQNewsListViewController.h"
#include "portal/RUVKModel.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"

namespace {

constexpr const char* kVideoTabStreamA = "http://127.0.0.1:1/live/one.m3u8";
constexpr const char* kVideoTabStreamB = "http://127.0.0.1:1/live/two.m3u8";

// The video tab counting the segment bar's selections it hears.
class VideoTabCountingSelections : public NQPageVideoViewController {
 public:
  int selections = 0;
  // Counts each call that reaches this override, then hands it on unchanged so the tab behaves as
  // usual.
  void segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                         std::uint64_t index) override {
    ++selections;
    NQPageVideoViewController::segmentControl_didSelectedAtIndex(control, index);
  }
};

class NQPageVideoViewControllerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    Reachability::resetForTesting();
    NewsScreenTest::SetUp();
    portal.replyJSON(apiPath("livelist.php"),
                     nlohmann::json{{"status", 1},
                                    {"list",
                                     {{{"id", "1"}, {"title", "一台"}, {"liveurl", kVideoTabStreamA}},
                                      {{"id", "2"}, {"title", "二台"}, {"liveurl", kVideoTabStreamB}}}}}
                         .dump());
    portal.replyJSON(apiPath("xwlist.php"), newsReply({"1", "2"}));
    portal.replyJSON(apiPath("getsublmbyid.php"), R"({"status":1,"list":[]})");
  }
  void TearDown() override {
    tab.reset();
    NewsScreenTest::TearDown();
    Reachability::resetForTesting();
  }

  void openTab() {
    tab = std::make_shared<VideoTabCountingSelections>();
    navigation()->pushViewController_animated(tab, false);
    driver.runUntilIdle();
    waitForPages(1);
  }
  // Lets the pages' loads answer.
  void waitForPages(std::size_t livelists) {
    // livelists is the total expected so far, counting requests from earlier TV pages.
    EXPECT_TRUE(portal.waitForRequests(apiPath("livelist.php"), livelists));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.advance(1);
  }
  std::shared_ptr<NQLivePlayViewController> tvPage() const {
    // Gives null whenever the visible page is not the TV page, for example after another category
    // is selected.
    return std::dynamic_pointer_cast<NQLivePlayViewController>(tab->pageViewController()->visibleController());
  }
  void select(std::uint64_t index) {
    tab->segmentControl_didSelectedAtIndex(tab->segment(), index);
    driver.runUntilIdle();
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.advance(1);
  }
  std::string playing() const {
    for (const auto& stream : ScriptedMediaBackend::shared()->openStreams())
      if (stream->isPlaying()) return stream->url();
    return "";
  }

  std::shared_ptr<VideoTabCountingSelections> tab;
};

// At both widths the five buttons share the width equally, 320 / 5 = 64 and 375 / 5 = 75, each 32
// high. Index 5 has neither a button nor a page. Indices 3 and 4 are news lists for mids 70 and
// 71, titled like their buttons.
TEST_F(NQPageVideoViewControllerTest, FiveEqualButtonsAndThePagesByIndex) {
  openTab();
  EXPECT_EQ(tab->categorys(), (std::vector<std::string>{"电视", "电台", "点播", "微视", "原创"}));
  for (double width : {320.0, 375.0}) {
    SCOPED_TRACE(width);
    CGRect frame = tab->view()->frame();
    frame.size.width = width;
    tab->view()->setFrame(frame);
    const double expected = width == 320 ? 64 : 75;
    EXPECT_EQ(tab->segmentControl_sizeForItemAtIndex(tab->segment(), 2), CGSizeMake(expected, 32));
    auto button = std::dynamic_pointer_cast<UIButton>(tab->segmentControl_itemAtIndex(tab->segment(), 4));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, CGSizeMake(expected, 32));
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "原创");
  }
  EXPECT_FALSE(tab->segmentControl_itemAtIndex(tab->segment(), 5));

  auto pager = tab->pageViewController();
  EXPECT_TRUE(std::dynamic_pointer_cast<NQLivePlayViewController>(tab->pageController_viewControllerAtIndex(pager, 0)));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<NQBroadcastViewController>(tab->pageController_viewControllerAtIndex(pager, 1)));
  EXPECT_TRUE(std::dynamic_pointer_cast<NQLMGridViewController>(tab->pageController_viewControllerAtIndex(pager, 2)));
  struct ListCase {
    std::uint64_t index;
    const char* mid;
    const char* title;
  };
  for (const auto& c : {ListCase{3, "70", "微视"}, ListCase{4, "71", "原创"}}) {
    auto list =
        std::dynamic_pointer_cast<VQNewsListViewController>(tab->pageController_viewControllerAtIndex(pager, c.index));
    ASSERT_TRUE(list) << c.index;
    EXPECT_EQ(list->model()->mid, c.mid);
    EXPECT_EQ(list->colTitle(), c.title);
  }
  EXPECT_FALSE(tab->pageController_viewControllerAtIndex(pager, 5));
  // Each ask makes a new page.
  EXPECT_NE(tab->pageController_viewControllerAtIndex(pager, 0), tab->pageController_viewControllerAtIndex(pager, 0));
}

// Play and stop reach the stream only while the TV page is the visible page. A pushed screen or
// another category stops it, and the tab's play() does nothing while 电台 is shown. Selecting index
// 0 again reuses the same TV page, resumes channel B and makes no second list request.
TEST_F(NQPageVideoViewControllerTest, PlayAndStopReachOnlyAVisibleTvPage) {
  openTab();
  auto tv = tvPage();
  ASSERT_TRUE(tv);
  EXPECT_EQ(playing(), kVideoTabStreamA);

  // A pushed screen stops the stream; the pop resumes the same channel.
  tv->livegridview()->gridView_didTapOnItemAtIndex(tv->livegridview()->gridView(), 1);
  driver.runUntilIdle();
  ASSERT_EQ(playing(), kVideoTabStreamB);
  navigation()->pushViewController_animated(std::make_shared<UIViewController>(), false);
  driver.advance(1);
  EXPECT_EQ(playing(), "");
  navigation()->popViewControllerAnimated(false);
  driver.advance(1);
  EXPECT_EQ(playing(), kVideoTabStreamB);

  // 电视 → 电台 stops; play and stop with another category shown do nothing.
  select(1);
  EXPECT_EQ(playing(), "");
  tab->play();
  driver.runUntilIdle();
  EXPECT_EQ(playing(), "");
  tab->stopPlay();
  select(0);
  EXPECT_EQ(tvPage(), tv);
  EXPECT_EQ(playing(), kVideoTabStreamB);
  EXPECT_EQ(portal.requestCount(apiPath("livelist.php")), 1u);
}

// Visiting indices 1 to 3 makes the pager drop its cached page for index 0. With the test's
// reference released, that page is destroyed and its stream closed. Coming back builds a new TV
// page, which asks for the list again and autoplays the first channel, not the B the old page had
// chosen.
TEST_F(NQPageVideoViewControllerTest, DroppedTvPageComesBackNewAndStartsTheFirstChannel) {
  openTab();
  auto tv = tvPage();
  ASSERT_TRUE(tv);
  tv->livegridview()->gridView_didTapOnItemAtIndex(tv->livegridview()->gridView(), 1);
  driver.runUntilIdle();
  std::weak_ptr<NQLivePlayViewController> old = tv;
  // Releasing the test's own reference lets the weak pointer prove the pager held the last one.
  tv.reset();
  for (std::uint64_t index : {1, 2, 3}) select(index);
  EXPECT_EQ(tab->pageViewController()->indexForControllers().count(0), 0u);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(playing(), "");

  select(0);
  waitForPages(2);
  ASSERT_TRUE(tvPage());
  EXPECT_EQ(playing(), kVideoTabStreamA);
}

// Scrolling the pager to page 3 moves the segment bar's selection, but the selection count stays
// the same, so the segment callback that would turn the pager again never runs.
TEST_F(NQPageVideoViewControllerTest, SwipeMovesTheSelectionWithoutAskingThePagerAgain) {
  openTab();
  const int before = tab->selections;
  tab->pageController_scrollToPageAtIndex(tab->pageViewController(), 3);
  driver.advance(1);
  EXPECT_EQ(tab->segment()->selectedIndex(), 3u);
  EXPECT_EQ(tab->selections, before);
  EXPECT_EQ(tab->pageViewController()->currentPage(), 0u);
}

}  // namespace
