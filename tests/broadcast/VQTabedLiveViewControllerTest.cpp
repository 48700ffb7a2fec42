/*
 * Exercises the two-page live screen, whose first page lists TV channels from livelist.php and
 * whose second lists radio stations from radiolist.php, against canned portal replies. openTabs
 * opens the screen by name and waits for both list requests and all queued replies, so the replies
 * must be set before it is called. The tests cover turning pages only through the segment bar,
 * opening a channel's player without a stream URL, the channel list's failure message and refresh
 * button, the radio page's silent failure, the shared radio player across pause, the floating
 * button's close notification and a return to the page, and building the live player by name from
 * arguments.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "broadcast/CustomPlayer.h"
#include "broadcast/VQBroadcastViewController.h"
#include "broadcast/VQLiveListViewController.h"
#include "broadcast/VQLivePlayerViewController.h"
#include "broadcast/VQTabedLiveViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "framework/FMPAImageView.h"
#include "framework/RUVKPageViewController.h"
#include "framework/VQTitleBaseView.h"
#include "graphics/UIImage.h"
#include "news/NewsScreenTest.h"
#include "portal/VQLiveObj.h"
#include "program/UnopenedScreens.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

// Two TV channels; the second has no liveurl, which the player test depends on.
constexpr const char* kTabedLiveChannels =
    R"({"status":1,"list":[{"id":"1","title":"兰维新闻综合","liveurl":"http://127.0.0.1:1/live/1.m3u8"},)"
    R"({"id":"2","title":"兰维影视"}]})";
// Both stations carry stream URLs, so opening the radio page hands two items to the shared player.
constexpr const char* kTabedLiveStations =
    R"({"status":1,"list":[{"id":"11","title":"兰维之声","liveurl":"http://127.0.0.1:9/r11.mp3"},)"
    R"({"id":"12","title":"交通广播","liveurl":"http://127.0.0.1:9/r12.mp3"}]})";

class VQTabedLiveViewControllerTest : public NewsScreenTest {
 protected:
  // The radio player is a shared instance; resetting it before the base teardown keeps playback
  // and its data list from carrying into the next test.
  void TearDown() override {
    CustomPlayer::sharedInstance()->resetForTesting();
    NewsScreenTest::TearDown();
  }
  // Opens the screen and waits for both lists.
  std::shared_ptr<VQTabedLiveViewController> openTabs() {
    auto tabs = std::dynamic_pointer_cast<VQTabedLiveViewController>(openScreen("VQTabedLiveViewController", {}));
    if (!tabs) return nullptr;
    EXPECT_TRUE(portal.waitForRequests(apiPath("livelist.php")));
    EXPECT_TRUE(portal.waitForRequests(apiPath("radiolist.php")));
    EXPECT_TRUE(waitForPortalReplies());
    driver.runUntilIdle();
    return tabs;
  }
  // The radio page is the second page controller; at(1) throws instead of reading past the end if
  // the pager holds fewer than two.
  static std::shared_ptr<VQBroadcastViewController> radioPage(const std::shared_ptr<VQTabedLiveViewController>& tabs) {
    return std::dynamic_pointer_cast<VQBroadcastViewController>(tabs->pageContorller()->viewControllers().at(1));
  }
  // Returns nullopt when no row is selected, so a test can tell no selection apart from row 0.
  static std::optional<long> selectedRadioRow(const std::shared_ptr<VQBroadcastViewController>& page) {
    auto selected = page->tableView()->indexPathForSelectedRow();
    if (!selected) return std::nullopt;
    return selected->row;
  }
};

TEST_F(VQTabedLiveViewControllerTest, TheBarAloneTurnsBetweenTVAndRadio) {
  portal.replyJSON(apiPath("livelist.php"), kTabedLiveChannels);
  portal.replyJSON(apiPath("radiolist.php"), kTabedLiveStations);
  auto tabs = openTabs();
  ASSERT_TRUE(tabs);
  auto title = std::dynamic_pointer_cast<VQTitleBaseView>(tabs->navigationItem()->titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->sLabel()->text(), "直播");
  // Neither tab name comes from the list replies.
  EXPECT_EQ(tabs->categorys(), (std::vector<std::string>{"电视", "电台"}));
  auto pages = tabs->pageContorller();
  ASSERT_EQ(pages->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<VQLiveListViewController>(pages->viewControllers()[0]));
  EXPECT_EQ(pages->currentPage(), 0u);
  EXPECT_TRUE(driver.findViewWithText("兰维影视"));

  // A swipe does not turn the page; the bar does.
  driver.swipe(pages->scrollView(), {-250, 0});
  driver.runUntilIdle();
  // After a 250-point leftward drag the pager is still on page 0.
  EXPECT_EQ(pages->currentPage(), 0u);
  ASSERT_TRUE(driver.tapText("电台"));
  driver.runUntilIdle();
  EXPECT_EQ(pages->currentPage(), 1u);
  EXPECT_TRUE(driver.findViewWithText("交通广播"));
  ASSERT_TRUE(driver.tapText("电视"));
  driver.runUntilIdle();
  EXPECT_EQ(pages->currentPage(), 0u);
}

TEST_F(VQTabedLiveViewControllerTest, AChannelWithoutAStreamStillOpensItsPlayer) {
  portal.replyJSON(apiPath("livelist.php"), kTabedLiveChannels);
  portal.replyJSON(apiPath("radiolist.php"), kTabedLiveStations);
  portal.replyJSON(apiPath("playbill.php"), R"({"status":1,"list":[]})");
  auto tabs = openTabs();
  ASSERT_TRUE(tabs);
  ASSERT_TRUE(driver.tapText("兰维影视"));
  driver.runUntilIdle();
  auto player = std::dynamic_pointer_cast<VQLivePlayerViewController>(topController());
  ASSERT_TRUE(player);
  // Channel "2" is the one with no liveurl in the reply; its player still opens with channel type
  // 0 and asks playbill.php for that channel by id.
  EXPECT_EQ(player->liveObj()->mid, "2");
  EXPECT_FALSE(player->liveObj()->liveurl);
  EXPECT_EQ(player->channeltype(), 0);
  ASSERT_TRUE(portal.waitForRequests(apiPath("playbill.php")));
  EXPECT_EQ(portal.lastRequest(apiPath("playbill.php"))->query.at("id"), "2");
}

TEST_F(VQTabedLiveViewControllerTest, TheChannelListShowsAFailureAndAsksAgainOnTheImage) {
  // Only the channel list fails, with HTTP 500; the radio list still succeeds, so the failure
  // shown belongs to the TV page.
  portal.replyStatus(apiPath("livelist.php"), 500);
  portal.replyJSON(apiPath("radiolist.php"), kTabedLiveStations);
  auto tabs = openTabs();
  ASSERT_TRUE(tabs);
  auto channels = std::dynamic_pointer_cast<VQLiveListViewController>(tabs->pageContorller()->viewControllers()[0]);
  EXPECT_FALSE(channels->refreshBtn()->isHidden());
  EXPECT_TRUE(driver.findViewWithText("获取数据失败"));

  // The empty success reply is queued before the retry, so the refresh button's request receives
  // it.
  portal.replyJSON(apiPath("livelist.php"), R"({"status":1,"list":[]})");
  driver.advance(3);  // the toast leaves
  ASSERT_TRUE(driver.tap(channels->refreshBtn()));
  ASSERT_TRUE(portal.waitForRequests(apiPath("livelist.php"), 2));
  // The button hides again once the retried request succeeds; the empty list then leaves zero rows
  // and no failure text.
  ASSERT_TRUE(waitFor([&] { return channels->refreshBtn()->isHidden(); }));
  driver.runUntilIdle();
  EXPECT_EQ(channels->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(driver.findViewWithText("获取数据失败"));
}

TEST_F(VQTabedLiveViewControllerTest, TheRadioTwinFailsSilently) {
  portal.replyJSON(apiPath("livelist.php"), kTabedLiveChannels);
  // Unlike a failed channel list, a failed radio list shows no message and no refresh button, and
  // the shared player gets no stations.
  portal.replyStatus(apiPath("radiolist.php"), 500);
  auto tabs = openTabs();
  ASSERT_TRUE(tabs);
  auto page = radioPage(tabs);
  ASSERT_TRUE(driver.tapText("电台"));
  driver.runUntilIdle();
  EXPECT_TRUE(page->sections.empty());
  EXPECT_TRUE(page->refreshBtn()->isHidden());
  EXPECT_FALSE(driver.findViewWithText("获取数据失败"));
  EXPECT_TRUE(CustomPlayer::sharedInstance()->datalist().empty());
}

TEST_F(VQTabedLiveViewControllerTest, TheRadioTwinLeavesTheCurrentStationToItsButtonAndReselectsOnReturn) {
  portal.replyJSON(apiPath("livelist.php"), kTabedLiveChannels);
  portal.replyJSON(apiPath("radiolist.php"), kTabedLiveStations);
  auto tabs = openTabs();
  ASSERT_TRUE(tabs);
  auto page = radioPage(tabs);
  ASSERT_TRUE(driver.tapText("电台"));
  driver.runUntilIdle();
  // Placed from the screen-sized view it loads with (568 high).
  EXPECT_EQ(page->viewPlayContent()->frame(), CGRectMake(0, 568 - 160, 320, 64));
  // Opening the radio page fills the shared player's data list with both stations.
  EXPECT_EQ(CustomPlayer::sharedInstance()->datalist().size(), 2u);

  auto radio = CustomPlayer::sharedInstance();
  ASSERT_TRUE(driver.tapText("交通广播"));
  driver.runUntilIdle();
  EXPECT_EQ(radio->playobj()->mid, "12");
  EXPECT_TRUE(radio->isPlaying());
  // curpath holds the playing station's row: 1 for the second station.
  EXPECT_EQ(page->curpath()->row, 1);

  // Paused: a tap on the current station's row does not restart it.
  ASSERT_TRUE(driver.tap(page->playButton()));
  driver.runUntilIdle();
  EXPECT_FALSE(radio->isPlaying());
  ASSERT_TRUE(driver.tapText("交通广播"));
  driver.runUntilIdle();
  // Tapping the paused current station leaves it paused, and the button keeps its play image.
  EXPECT_FALSE(radio->isPlaying());
  EXPECT_EQ(page->playButton()->imageForState(UIControlStateNormal)->name(), "video_control_btn_play.png");

  // The floating button's tap: no row stays selected until the page shows again.
  ASSERT_TRUE(driver.tap(page->playButton()));
  driver.runUntilIdle();
  ASSERT_TRUE(radio->isPlaying());
  radio->pause();
  NSNotificationCenter::defaultCenter().postNotificationName(FloatButtonCloseBroadcast);
  driver.runUntilIdle();
  // The close notification leaves no row selected and clears curpath; switching to the TV tab and
  // back then selects row 1 again and restores curpath.
  EXPECT_EQ(selectedRadioRow(page), std::nullopt);
  EXPECT_FALSE(page->curpath());
  EXPECT_EQ(page->playButton()->imageForState(UIControlStateNormal)->name(), "video_control_btn_play.png");
  ASSERT_TRUE(driver.tapText("电视"));
  ASSERT_TRUE(driver.tapText("电台"));
  driver.runUntilIdle();
  EXPECT_EQ(selectedRadioRow(page), 1);
  EXPECT_EQ(page->curpath()->row, 1);
}

TEST_F(VQTabedLiveViewControllerTest, TheLivePlayerOpensByNameOnAChannelOfTheList) {
  // Only livelist.php is answered; the player built by name takes its name and stream URL from
  // that list.
  portal.replyJSON(apiPath("livelist.php"), kTabedLiveChannels);
  // Each case gives the screen's arguments, whether a controller is made, and the expected channel
  // type.
  struct Case {
    std::vector<std::string> arguments;
    bool made;
    int type;
  };
  // One argument gives type 0 and a second argument "1" gives type 1; an id missing from the list
  // ("9"), a non-numeric type ("one") and no arguments all fail with the same usage message.
  const Case cases[] = {
      {{"2"}, true, 0}, {{"1", "1"}, true, 1}, {{"9"}, false, 0}, {{"1", "one"}, false, 0}, {{}, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
    std::string problem;
    auto screen = std::dynamic_pointer_cast<VQLivePlayerViewController>(
        UnopenedScreens::make("VQLivePlayerViewController", c.arguments, &problem));
    ASSERT_EQ(static_cast<bool>(screen), c.made);
    if (!screen) {
      EXPECT_EQ(problem, "usage: open VQLivePlayerViewController ID [TYPE]");
      continue;
    }
    EXPECT_EQ(screen->liveObj()->mid, c.arguments[0]);
    EXPECT_EQ(screen->channeltype(), c.type);
  }
  // A null problem pointer is accepted; channel 1's player carries its name and stream URL from
  // the list.
  auto first = std::dynamic_pointer_cast<VQLivePlayerViewController>(
      UnopenedScreens::make("VQLivePlayerViewController", {"1"}, nullptr));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->liveObj()->name, "兰维新闻综合");
  EXPECT_EQ(first->liveObj()->liveurl, "http://127.0.0.1:1/live/1.m3u8");
}

}  // namespace
