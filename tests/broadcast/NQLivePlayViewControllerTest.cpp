/*
 * Exercises NQLivePlayViewController, the TV page that fetches a channel list from livelist.php
 * and shows it in a grid under a 16:9 movie player. Channels play through the scripted media
 * backend. Tests script the portal's reply and the Reachability status, push the page with
 * openPage(), and read the outcome three ways: which open stream plays, which tiles carry the
 * playing mark, and which toast text is on screen. Many cases end with a fixed sequence of pop,
 * advance, reset and run, so the page is gone before the test checks that nothing still plays.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "broadcast/NQLiveGridListViewController.h"
#include "broadcast/NQLivePlayViewController.h"
#include "kits/GridView.h"
#include "kits/ProgressHUD.h"
#include "media/ScriptedMediaBackend.h"
#include "net/Reachability.h"
#include "news/NewsScreenTest.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

// Toast texts: the first is shown for an empty list or an unplayable first channel, the second on
// a non-wifi network, the third when the list cannot be loaded.
constexpr const char* kTvPageEmptyToast = "直播的url为空，请检查";
constexpr const char* kTvPageCellularToast = "当前网络不是wifi，请点击频道播放";
constexpr const char* kTvPageFailedToast = "获取数据失败";
// Two playable streams on different schemes, http and https; tapping tile 1 below proves https
// plays as well.
constexpr const char* kTvPageStreamA = "http://127.0.0.1:1/live/a.m3u8";
constexpr const char* kTvPageStreamB = "https://127.0.0.1:1/live/b.m3u8";

// A "livelist.php" reply; a channel given no stream has no "liveurl".
std::string tvPageChannels(const std::vector<std::optional<std::string>>& streams) {
  nlohmann::json list = nlohmann::json::array();
  int n = 0;
  for (const auto& stream : streams) {
    // Ids and titles count from 1 in list order, so the tiles are 频道1, 频道2 and so on; the marked()
    // expectations rely on these names.
    nlohmann::json channel = {{"id", std::to_string(++n)}, {"title", "频道" + std::to_string(n)}};
    if (stream) channel["liveurl"] = *stream;
    list.push_back(channel);
  }
  // Wraps the list with status 1, the shape every successful reply in these tests uses.
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

class NQLivePlayViewControllerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    // Reset on both sides of the base fixture so a status set by one test never carries into the
    // next.
    Reachability::resetForTesting();
    NewsScreenTest::SetUp();
  }
  void TearDown() override {
    page.reset();
    NewsScreenTest::TearDown();
    Reachability::resetForTesting();
  }

  // Pushes a new TV page and waits for its channel list.
  void openPage(std::size_t requests = 1) {
    page = std::make_shared<NQLivePlayViewController>();
    navigation()->pushViewController_animated(page, false);
    driver.runUntilIdle();
    // requests is the total expected so far, not the number added; an offline case passes the
    // unchanged count because no request goes out.
    EXPECT_TRUE(portal.waitForRequests(apiPath("livelist.php"), requests));
    // The loading overlay must leave before taps or toasts are checked; the one-second advance
    // then lets timed work after the load run.
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.advance(1);
  }
  std::shared_ptr<NQLiveGridListViewController> grid() const { return page->livegridview(); }
  // The URL of the stream that plays, "" when none does.
  std::string playing() const {
    // Returns the first playing stream it meets.
    for (const auto& stream : ScriptedMediaBackend::shared()->openStreams())
      if (stream->isPlaying()) return stream->url();
    return "";
  }
  // Names of the tiles marked "播放中".
  std::vector<std::string> marked() const {
    std::vector<std::string> names;
    auto view = grid()->gridView();
    // Only cells the grid has already created are inspected. A tile whose content view has exactly
    // three subviews counts as marked, and its second subview is read as the name label.
    for (long i = 0; i < grid()->numberOfItemsInGridView(view); ++i) {
      auto cell = view->cellForItemAtIndex(i);
      if (!cell) continue;
      const auto labels = cell->contentView()->subviews();
      if (labels.size() == 3) names.push_back(std::dynamic_pointer_cast<UILabel>(labels[1])->text());
    }
    return names;
  }
  // Finds the text anywhere in the view tree, even behind other views; the screen-dump check in
  // the first test covers whether it is actually visible.
  bool toastShows(const std::string& text) const { return driver.findViewWithText(text) != nullptr; }

  std::shared_ptr<NQLivePlayViewController> page;
};

// Each row pairs a network status and a channel list with what plays, which tiles are marked and
// which toast shows. On wifi only a first channel with an http or https liveurl autoplays; a
// missing or rtmp URL gives the empty-url toast instead. On cellular nothing autoplays whatever
// the list holds, and with no network no request goes out.
TEST_F(NQLivePlayViewControllerTest, NetworkAndListDecideWhatPlays) {
  struct Case {
    const char* name;
    NetworkStatus network;
    std::vector<std::optional<std::string>> streams;
    std::string plays;
    std::vector<std::string> marked;
    const char* toast;
    // Without a network the list cannot load: the portal hears nothing.
    bool offline = false;
  };
  const std::vector<Case> cases = {
      {"wifi, channels", ReachableViaWiFi, {kTvPageStreamA, kTvPageStreamB}, kTvPageStreamA, {"频道1"}, nullptr},
      {"wifi, empty", ReachableViaWiFi, {}, "", {}, kTvPageEmptyToast},
      {"wifi, first without url", ReachableViaWiFi, {std::nullopt, kTvPageStreamB}, "", {}, kTvPageEmptyToast},
      {"wifi, first rtmp",
       ReachableViaWiFi,
       {std::string("rtmp://127.0.0.1/live"), kTvPageStreamB},
       "",
       {},
       kTvPageEmptyToast},
      {"cellular, channels", ReachableViaWWAN, {kTvPageStreamA}, "", {}, kTvPageCellularToast},
      {"cellular, empty", ReachableViaWWAN, {}, "", {}, kTvPageCellularToast},
      {"none", NotReachable, {kTvPageStreamA}, "", {}, kTvPageFailedToast, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reachability::setNetworkStatus(c.network);
    portal.replyJSON(apiPath("livelist.php"), tvPageChannels(c.streams));
    const std::size_t before = portal.requestCount(apiPath("livelist.php"));
    openPage(c.offline ? before : before + 1);
    EXPECT_EQ(portal.requestCount(apiPath("livelist.php")), c.offline ? before : before + 1);
    // An offline page has no list and so no tiles; otherwise there is one tile per channel,
    // including channels without a stream.
    EXPECT_EQ(grid()->numberOfItemsInGridView(grid()->gridView()), c.offline ? 0 : static_cast<long>(c.streams.size()));
    EXPECT_EQ(playing(), c.plays);
    EXPECT_EQ(marked(), c.marked);
    if (c.toast) {
      EXPECT_TRUE(toastShows(c.toast));
      // In front of the player and the grid: a person sees it.
      EXPECT_NE(driver.dumpVisibleScreen().find(std::string("\"") + c.toast + "\""), std::string::npos)
          << driver.dumpVisibleScreen();
    } else {
      EXPECT_FALSE(toastShows(kTvPageEmptyToast));
      EXPECT_FALSE(toastShows(kTvPageCellularToast));
    }
    // Each case tears its page down: pop, let the transition finish, drop the last reference and
    // run pending work. The stream must then be closed, so the next case starts with no page and
    // nothing playing.
    navigation()->popViewControllerAnimated(false);
    driver.advance(5);
    page.reset();
    driver.runUntilIdle();
    EXPECT_EQ(playing(), "");
    // Puts the status back to wifi before the next case sets its own.
    Reachability::setNetworkStatus(ReachableViaWiFi);
    driver.runUntilIdle();
  }
}

// On cellular nothing autoplays, so every stream here starts with a tap. At 320 wide the player is
// 320 × 180 (16:9), tiles are 145 wide, and the grid starts at y = 180, directly under the player.
// The tile height 111.5625 is 145 × 9 / 16 = 81.5625 plus 30.
TEST_F(NQLivePlayViewControllerTest, TapsChooseChannelsAndLayoutIsSixteenByNine) {
  Reachability::setNetworkStatus(ReachableViaWWAN);
  portal.replyJSON(apiPath("livelist.php"),
                   tvPageChannels({kTvPageStreamA, kTvPageStreamB, std::nullopt, std::string("weixin://x")}));
  openPage();
  // 320 wide: a 16:9 player and two tiles a row.
  EXPECT_EQ(page->moviePlayer()->view()->frame(), CGRectMake(0, 0, 320, 180));
  EXPECT_DOUBLE_EQ(page->moviePlayer()->view()->alpha(), 1.0);
  EXPECT_TRUE(page->moviePlayer()->controls()->isLive());
  EXPECT_EQ(grid()->sizeForItemsInGridView(grid()->gridView()), CGSizeMake(145, 111.5625));
  EXPECT_EQ(grid()->view()->frame().origin.y, 180);
  EXPECT_EQ(playing(), "");

  // An ASSERT inside a lambda returns only from the lambda, so a failed tap skips the rest of that
  // tap but the test goes on.
  auto tapTile = [&](long index) {
    auto cell = grid()->gridView()->cellForItemAtIndex(index);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.tap(cell)) << index;
    driver.runUntilIdle();
  };
  tapTile(0);
  EXPECT_EQ(playing(), kTvPageStreamA);
  EXPECT_EQ(marked(), std::vector<std::string>{"频道1"});
  const auto firstStream = ScriptedMediaBackend::shared()->newest();

  // The same channel again: no restart.
  tapTile(0);
  // The newest stream being the same object proves that the second tap opened no new stream.
  EXPECT_EQ(ScriptedMediaBackend::shared()->newest(), firstStream);
  EXPECT_TRUE(firstStream->isOpen());

  // Channels without a playable stream take no tap.
  tapTile(2);
  // Tile 2 has no liveurl and tile 3 uses a non-web scheme, so neither tap changes the stream or
  // the mark.
  tapTile(3);
  EXPECT_EQ(playing(), kTvPageStreamA);
  EXPECT_EQ(marked(), std::vector<std::string>{"频道1"});

  // Another channel: the old stream closes and the new one plays.
  tapTile(1);
  // Switching channels closes the previous stream before the new one plays, so only one stream is
  // open.
  EXPECT_FALSE(firstStream->isOpen());
  EXPECT_EQ(playing(), kTvPageStreamB);
  EXPECT_EQ(marked(), std::vector<std::string>{"频道2"});
  // playurl records the address of the channel the user chose last.
  EXPECT_EQ(page->playurl(), kTvPageStreamB);
}

// Leaving the player's full screen puts the movie back on the page, in its
// 16:9 frame above the channel grid.
TEST_F(NQLivePlayViewControllerTest, LeavingFullScreenReturnsThePlayerToItsFrame) {
  portal.replyJSON(apiPath("livelist.php"), tvPageChannels({kTvPageStreamA}));
  openPage();
  auto player = page->moviePlayer();
  auto movie = player->view();
  // Animated on purpose; advance(2) lets the transition complete before the checks run.
  player->setFullscreen_animated(true, true);
  driver.advance(2);
  ASSERT_TRUE(player->isFullscreen());
  // While in full screen, the movie view is held outside the page's view.
  EXPECT_NE(movie->superview(), page->view());
  player->setFullscreen_animated(false, true);
  driver.advance(2);
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_EQ(movie->superview(), page->view());
  EXPECT_EQ(movie->frame(), CGRectMake(0, 0, 320, 180));
  EXPECT_DOUBLE_EQ(movie->alpha(), 1);
  EXPECT_TRUE(driver.isShowing(movie));
  EXPECT_EQ(page->view()->subviews().back(), movie) << "in front of the grid";
}

// A 500 reply shows the failure toast and the grid's retry button, and leaves no tiles.
// refreshAction asks again (the second request), hides the button and autoplays the first channel
// of the new reply.
TEST_F(NQLivePlayViewControllerTest, FailureShowsRetryImageAndRetryLoadsAgain) {
  portal.replyStatus(apiPath("livelist.php"), 500);
  openPage();
  EXPECT_TRUE(toastShows("获取数据失败"));
  EXPECT_FALSE(grid()->refreshBtn()->isHidden());
  EXPECT_EQ(grid()->numberOfItemsInGridView(grid()->gridView()), 0);

  portal.replyJSON(apiPath("livelist.php"), tvPageChannels({kTvPageStreamA}));
  grid()->refreshAction(nullptr);
  EXPECT_TRUE(portal.waitForRequests(apiPath("livelist.php"), 2));
  EXPECT_TRUE(waitForTouchOverlaysToLeave());
  EXPECT_TRUE(grid()->refreshBtn()->isHidden());
  EXPECT_EQ(playing(), kTvPageStreamA);
}

// Covering the page with a pushed controller stops playback and clears the network indicator.
// Popping resumes the last chosen channel, B rather than the first, from the list already held, so
// livelist.php is still asked only once.
TEST_F(NQLivePlayViewControllerTest, LeavingStopsReturningReplaysWithoutAskingAgain) {
  portal.replyJSON(apiPath("livelist.php"), tvPageChannels({kTvPageStreamA, kTvPageStreamB}));
  openPage();
  grid()->gridView_didTapOnItemAtIndex(grid()->gridView(), 1);
  driver.runUntilIdle();
  ASSERT_EQ(playing(), kTvPageStreamB);

  navigation()->pushViewController_animated(std::make_shared<UIViewController>(), false);
  driver.advance(1);
  EXPECT_EQ(playing(), "");
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  navigation()->popViewControllerAnimated(false);
  driver.advance(1);
  EXPECT_EQ(playing(), kTvPageStreamB);
  EXPECT_EQ(portal.requestCount(apiPath("livelist.php")), 1u);
}

// Destroying the page must close its stream and clear the indicator, even though the test forced
// the indicator on. The second half holds the list reply so the progress overlay is still up when
// the page is popped and dropped. Releasing the reply afterwards must neither leave the overlay
// behind nor start a stream.
TEST_F(NQLivePlayViewControllerTest, DestroyedPageStopsPlayerAndLeavesNothingBehind) {
  portal.replyJSON(apiPath("livelist.php"), tvPageChannels({kTvPageStreamA}));
  openPage();
  ASSERT_EQ(playing(), kTvPageStreamA);
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
  navigation()->popViewControllerAnimated(false);
  driver.advance(1);
  page.reset();
  driver.runUntilIdle();
  EXPECT_EQ(playing(), "");
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());

  // A page that goes before its reply leaves no overlay on the window.
  portal.hold(apiPath("livelist.php"));
  page = std::make_shared<NQLivePlayViewController>();
  navigation()->pushViewController_animated(page, false);
  driver.runUntilIdle();
  // The total of two includes the first page's request.
  ASSERT_TRUE(portal.waitForRequests(apiPath("livelist.php"), 2));
  ASSERT_FALSE(driver.findViewsOfClass<ProgressHUD>().empty());
  navigation()->popViewControllerAnimated(false);
  driver.advance(1);
  page.reset();
  portal.release(apiPath("livelist.php"));
  EXPECT_TRUE(waitForTouchOverlaysToLeave());
  driver.advance(1);
  EXPECT_TRUE(driver.findViewsOfClass<ProgressHUD>().empty());
  EXPECT_EQ(playing(), "");
}

// The grid listens for reachability changes: wifi clears is3G and cellular sets it, but neither
// change starts a stream. NotReachable keeps the last value instead of changing it.
TEST_F(NQLivePlayViewControllerTest, NetworkChangeIsHeardButStartsNothing) {
  portal.replyJSON(apiPath("livelist.php"), tvPageChannels({kTvPageStreamA}));
  Reachability::setNetworkStatus(ReachableViaWWAN);
  openPage();
  EXPECT_TRUE(grid()->is3G());
  EXPECT_TRUE(grid()->conn()->isNotifying());
  Reachability::setNetworkStatus(ReachableViaWiFi);
  driver.runUntilIdle();
  EXPECT_FALSE(grid()->is3G());
  EXPECT_EQ(playing(), "");
  // No network keeps the last answer.
  Reachability::setNetworkStatus(ReachableViaWWAN);
  driver.runUntilIdle();
  Reachability::setNetworkStatus(NotReachable);
  driver.runUntilIdle();
  EXPECT_TRUE(grid()->is3G());
}

}  // namespace
