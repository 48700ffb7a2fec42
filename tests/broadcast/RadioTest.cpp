/*
 * Drives the shared radio player, its floating button and the radio list page through a scripted
 * media engine and a loopback portal. Each test checks what every step leaves in the player, the
 * streams, the lock-screen info, the network indicator and the close count. The RadioTest helpers
 * play a station and turn the main loop until idle, show the page with a canned list reply, and
 * read the play button's image, the disc's rotation and the selected row. Each test starts from
 * the reset state that the fixture leaves.
 */
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "broadcast/CustomPlayer.h"
#include "broadcast/DrqFloatView.h"
#include "broadcast/NQBroadcastViewController.h"
#include "broadcast/RadioPageTest.h"
#include "broadcast/VQLiveCell.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "framework/FMPAImageView.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/ProgressHUD.h"
#include "media/AVPlayer.h"
#include "media/AVPlayerItem.h"
#include "media/MPNowPlayingInfoCenter.h"
#include "media/MediaBackend.h"
#include "media/ScriptedMediaBackend.h"
#include "portal/VQLiveObj.h"
#include "support/PortalTest.h"
#include "driver/UITestDriver.h"
#include "uikit/CALayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

namespace {

std::shared_ptr<VQLiveObj> radioTestStation(const std::string& mid, std::optional<std::string> url = std::nullopt) {
  auto station = std::make_shared<VQLiveObj>();
  station->mid = mid;
  station->name = "电台" + mid;
  station->liveurl = url ? url : std::optional<std::string>("http://127.0.0.1:9/radio/" + mid + ".mp3");
  return station;
}

// The published lock-screen title as an optional, so it can be compared straight against a station
// name.
std::optional<std::string> radioTestLockTitle() {
  return MPNowPlayingInfoCenter::defaultCenter()->stringValue(MPMediaItemPropertyTitle);
}

class RadioTest : public RadioPageTest {
 protected:
  std::shared_ptr<CustomPlayer> radio() { return CustomPlayer::sharedInstance(); }
  std::shared_ptr<ScriptedMediaBackend> media() { return ScriptedMediaBackend::shared(); }
  // Draining the loop after play lets the item replacement, the notifications and the button
  // updates finish before the test looks.
  void playStation(const std::shared_ptr<VQLiveObj>& station) {
    radio()->setPlayobj(station);
    radio()->play();
    driver.runUntilIdle();
  }

  // The radio page in the window, its list loaded from the portal.
  void showPage(const std::string& list) {
    // The reply is registered before the page exists, so the request the page sends finds it.
    portal.replyJSON(apiPath("radiolist.php"), list);
    page = std::make_shared<NQBroadcastViewController>();
    window->setRootViewController(page);
    // Forces the view to load before the test waits for the list.
    page->view();
    loadList();
  }
  // Turns the loop until the list request has its reply and the overlay left.
  void loadList() {
    // Done on either outcome: sections filled on success, or the refresh button shown on failure.
    EXPECT_TRUE(driver.runUntil([&] { return !page->sections.empty() || !page->refreshBtn()->isHidden(); }));
    driver.runUntilIdle();
    // One second of clock time for the animations that idling alone does not finish.
    driver.advance(1);
  }
  std::string buttonImage() {
    auto image = page->playButton()->imageForState(UIControlStateNormal);
    // An empty string stands for no image or an unnamed one, so a comparison needs no optional.
    return image ? image->name().value_or("") : "";
  }
  double discAngle() {
    // Reads the presentation layer, which gives the angle on screen during the animation. A layer
    // with no rotation value reads as 0.
    return page->backImageView()->layer()->presentationScalarForKeyPath("transform.rotation.z").value_or(0);
  }
  std::optional<long> selectedRow() {
    // Only the row is returned, so the section of the selection goes unchecked.
    auto selected = page->tableView()->indexPathForSelectedRow();
    if (!selected) return std::nullopt;
    return selected->row;
  }
};

}  // namespace

// ---------------------------------------------------------------- radio player

TEST_F(RadioTest, PlayMakesAFreshItemEachTimeAndShowsTheButton) {
  std::vector<std::string> journal;
  // Records every call the radio's player receives, in order.
  radio()->player()->callRecord().setObserver([&](const std::string& call) { journal.push_back(call); });
  auto station = radioTestStation("1");
  playStation(station);
  // A play first replaces the item with one for the station's URL, then plays.
  EXPECT_EQ(journal, (std::vector<std::string>{"replace http://127.0.0.1:9/radio/1.mp3", "play"}));
  EXPECT_TRUE(radio()->isPlaying());
  EXPECT_TRUE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  EXPECT_TRUE(buttonShows());
  EXPECT_TRUE(MPNowPlayingInfoCenter::defaultCenter()->assignments().empty());  // in the foreground
  auto first = media()->newest();
  ASSERT_TRUE(first);
  // Once the stream can play through, the network indicator goes off.
  first->playthrough();
  driver.runUntilIdle();
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());

  // Pausing hides the floating button and stops the stream from playing.
  radio()->pause();
  EXPECT_FALSE(radio()->isPlaying());
  EXPECT_FALSE(buttonShows());
  EXPECT_FALSE(first->isPlaying());

  // In the background a new play publishes the station again: nil, then the record.
  radio()->setIsApplicationEnterBackground(true);
  radio()->play();
  driver.runUntilIdle();
  // A play after a pause closes the old stream and opens a new one instead of resuming it.
  EXPECT_FALSE(first->isOpen());
  EXPECT_NE(media()->newest(), first);
  EXPECT_TRUE(media()->newest()->isPlaying());
  const auto& assignments = MPNowPlayingInfoCenter::defaultCenter()->assignments();
  ASSERT_EQ(assignments.size(), 2u);
  EXPECT_FALSE(assignments[0].has_value());
  EXPECT_EQ(radioTestLockTitle(), "电台1");
  // The artist is a fixed string and the artwork is playing.png, whatever the station.
  EXPECT_EQ(MPNowPlayingInfoCenter::defaultCenter()->stringValue(MPMediaItemPropertyArtist), "Orbenta");
  ASSERT_TRUE(MPNowPlayingInfoCenter::defaultCenter()->artwork());
  EXPECT_EQ(MPNowPlayingInfoCenter::defaultCenter()->artwork()->image()->name(), "playing.png");
  // Neither the pause nor the later play posts a close.
  EXPECT_EQ(closeCount, 0);
}

TEST_F(RadioTest, UnplayableStationsStopTheRadioWithoutAnItem) {
  // Rejected addresses: no URL, an empty string, a non-HTTP scheme, and text that is not a URL.
  const std::vector<std::optional<std::string>> urls = {std::nullopt, "", "rtmp://x", "not a url"};
  for (const auto& url : urls) {
    SCOPED_TRACE(url.value_or("(none)"));
    // Station 1 plays first in each case, so the rejection has to stop a running radio, not merely
    // fail to start one.
    playStation(radioTestStation("1"));
    ASSERT_TRUE(radio()->isPlaying());
    // The stream count taken before the bad play shows that no item is created for it.
    const auto streams = media()->streams().size();
    closeCount = 0;
    auto station = radioTestStation("2");
    station->liveurl = url;
    playStation(station);
    EXPECT_EQ(media()->streams().size(), streams);
    EXPECT_FALSE(radio()->isPlaying());
    EXPECT_FALSE(media()->newest()->isPlaying());
    EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(buttonShows());
    // closeCount is zeroed per case, so exactly one close is posted by the stop.
    EXPECT_EQ(closeCount, 1);
  }
}

TEST_F(RadioTest, AFailedStreamStopsTheRadioOnTheMainThread) {
  playStation(radioTestStation("1"));
  auto item = radio()->player()->currentItem();
  ASSERT_TRUE(item);
  // The engine reports from a thread of its own.
  std::thread engine([item] { item->handleMediaEvent(MediaEvent::of(MediaEventKind::Failed, 0, "no route")); });
  engine.join();
  // The item's status changes at once, on the reporting thread.
  EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
  EXPECT_TRUE(radio()->isPlaying());  // not before the main loop turns
  driver.runUntilIdle();
  EXPECT_FALSE(radio()->isPlaying());
  EXPECT_FALSE(buttonShows());
  EXPECT_EQ(closeCount, 1);

  // A report of an item replaced since changes nothing.
  playStation(radioTestStation("2"));
  // The old item stalls after station 2 has replaced it. The radio ignores it, keeps playing and
  // leaves only the new stream open.
  item->handleMediaEvent(MediaEvent::of(MediaEventKind::Stalled));
  driver.runUntilIdle();
  EXPECT_TRUE(radio()->isPlaying());
  EXPECT_EQ(media()->openStreams().size(), 1u);
}

TEST_F(RadioTest, AnEmptyBufferRestartsAtMostThreeTimesInARow) {
  // playing: the radio's state when the stall comes; restartsSoFar: stalls handled before it;
  // restarts: whether this stall opens a new stream; stillPlaying: the state afterwards.
  struct Case {
    bool playing;
    int restartsSoFar;
    bool restarts;
    bool stillPlaying;
  };
  // After two earlier restarts a third stall still restarts. After three, the fourth gives up,
  // stops the radio and posts a close. A paused radio never restarts and never posts.
  const Case cases[] = {
      {true, 0, true, true},    {true, 2, true, true},    {true, 3, false, false},
      {false, 0, false, false}, {false, 3, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.playing) + "/" + std::to_string(c.restartsSoFar));
    playStation(radioTestStation("1"));
    // Each stall is handled before the next, so the consecutive count builds up.
    for (int i = 0; i < c.restartsSoFar; ++i) {
      media()->newest()->stall();
      driver.runUntilIdle();
    }
    if (!c.playing) radio()->pause();
    closeCount = 0;
    const auto streams = media()->streams().size();
    media()->newest()->stall();
    driver.runUntilIdle();
    // A restart shows as exactly one more stream.
    EXPECT_EQ(media()->streams().size(), streams + (c.restarts ? 1 : 0));
    EXPECT_EQ(radio()->isPlaying(), c.stillPlaying);
    // Only a playing radio that gives up posts a close.
    EXPECT_EQ(closeCount, c.playing && !c.restarts ? 1 : 0);
  }
  // Keeping up again resets the count; the end of a live stream counts as a stall.
  playStation(radioTestStation("1"));
  for (int i = 0; i < 3; ++i) {
    media()->newest()->stall();
    driver.runUntilIdle();
  }
  // Keeping up after three restarts clears the count.
  media()->newest()->playthrough();
  driver.runUntilIdle();
  const auto streams = media()->streams().size();
  media()->newest()->end();
  driver.runUntilIdle();
  // This is a fourth restart in all, which succeeds only because of the reset.
  EXPECT_EQ(media()->streams().size(), streams + 1);
  EXPECT_TRUE(radio()->isPlaying());
}

// A station that is a file of known length is not started again from its
// beginning: a stall waits for its data (the engine plays on from there), and
// its end gets no reaction.
TEST_F(RadioTest, AFileStationWaitsThroughAStallAndEndsWithoutAReaction) {
  playStation(radioTestStation("1"));
  // The duration is set before the stream is ready, which makes this a file station rather than a
  // live one.
  media()->newest()->setDuration(180);
  media()->newest()->playthrough();
  driver.runUntilIdle();
  const auto streams = media()->streams().size();
  media()->newest()->stall();
  driver.runUntilIdle();
  // Unlike a live stream, the stall opens no new item and keeps the old one open.
  EXPECT_EQ(media()->streams().size(), streams) << "no new item";
  EXPECT_TRUE(media()->newest()->isOpen());
  EXPECT_TRUE(radio()->isPlaying());
  media()->newest()->playthrough();
  // Playthrough and then the end: nothing new is opened, and the radio still counts as playing.
  media()->newest()->end();
  driver.runUntilIdle();
  EXPECT_EQ(media()->streams().size(), streams);
  EXPECT_TRUE(radio()->isPlaying());
}

TEST_F(RadioTest, LockScreenCommandsFollowTheListAndThePublishedState) {
  auto a = radioTestStation("1"), b = radioTestStation("2"), c = radioTestStation("3");
  // name labels the trace; status is the remote-control subtype posted; published says whether the
  // lock-screen info stays set; list is the radio's datalist; current is the station played first;
  // the expected fields give the station and state afterwards.
  struct Case {
    const char* name;
    const char* status;
    bool published;
    std::vector<std::shared_ptr<VQLiveObj>> list;
    std::shared_ptr<VQLiveObj> current;
    std::shared_ptr<VQLiveObj> expectedStation;
    bool expectedPlaying;
  };
  auto a2 = radioTestStation("1");  // equal to a by id
  // Next and previous stop at the ends of the list, and a station missing from the list stays put.
  // With a duplicate, the position of the last copy counts, so next from a lands on b after a2. An
  // unknown subtype is ignored, and once the info is cleared every command is ignored.
  const std::vector<Case> cases = {
      {"next from the first", "UIEventSubtypeRemoteControlNextTrack", true, {a, b, c}, a, b, true},
      {"previous from the middle", "UIEventSubtypeRemoteControlPreviousTrack", true, {a, b, c}, b, a, true},
      {"next from the last", "UIEventSubtypeRemoteControlNextTrack", true, {a, b, c}, c, c, true},
      {"previous from the first", "UIEventSubtypeRemoteControlPreviousTrack", true, {a, b, c}, a, a, true},
      {"absent from the list", "UIEventSubtypeRemoteControlNextTrack", true, {b, c}, a, a, true},
      {"listed twice: the last counts", "UIEventSubtypeRemoteControlNextTrack", true, {a, c, a2, b}, a, b, true},
      {"pause", "UIEventSubtypeRemoteControlPause", true, {a, b}, a, a, false},
      {"unknown", "UIEventSubtypeRemoteControlStop", true, {a, b}, a, a, true},
      {"cleared: next ignored", "UIEventSubtypeRemoteControlNextTrack", false, {a, b, c}, a, a, true},
      {"cleared: pause ignored", "UIEventSubtypeRemoteControlPause", false, {a, b}, a, a, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case resets both the radio and the info centre, so publishing starts from nothing.
    radio()->resetForTesting();
    MPNowPlayingInfoCenter::resetForTesting();
    radio()->setDatalist(k.list);
    playStation(k.current);
    // The background flag is set before the publish request, in the same order the application
    // uses when it resigns.
    radio()->setIsApplicationEnterBackground(true);
    NSNotificationCenter::defaultCenter().postNotificationName(DRQRadioViewSetSongInformationNotification);
    if (!k.published) radio()->clearLockPlay();
    NSNotificationCenter::defaultCenter().postNotificationName(DRQRadioViewStatusNotifiation, nullptr,
                                                               {{DRQRadioKeyStatus, std::string(k.status)}});
    driver.runUntilIdle();
    EXPECT_EQ(radio()->playobj(), k.expectedStation);
    EXPECT_EQ(radio()->isPlaying(), k.expectedPlaying);
    if (k.published) {
      // The published title follows the station the command moved to.
      EXPECT_EQ(radioTestLockTitle(), *k.expectedStation->name);
    } else {
      EXPECT_FALSE(MPNowPlayingInfoCenter::defaultCenter()->nowPlayingInfo());
    }
  }
  // Without a now-playing centre nothing is published and commands stay ignored.
  radio()->resetForTesting();
  // With no now-playing centre, the background publish leaves the radio in its cleared state.
  MPNowPlayingInfoCenter::setAvailableForTesting(false);
  playStation(a);
  radio()->applicationDidEnterBackgroundSetSongInformation(nullptr);
  EXPECT_TRUE(radio()->isBackgroudClear());
}

// ---------------------------------------------------------------- floating button

TEST_F(RadioTest, FloatingButtonStartsAboveTheBottomLeft) {
  // The origin is tied to the bottom edge: y is 568 − 140 = 428 on the smaller screen and 667 −
  // 140 = 527 on the larger one, while x stays 15.
  for (CGSize screen : {CGSize{320, 568}, CGSize{375, 667}}) {
    // The shared button is rebuilt for each size, so its frame is computed against the new screen.
    DrqFloatView::resetForTesting();
    UIScreen::mainScreen()->setSize(screen);
    auto button = DrqFloatView::sharedInstance();
    const CGRect frame = button->boardWindow()->frame();
    EXPECT_EQ(frame.origin.x, 15);
    EXPECT_EQ(frame.origin.y, screen.height - 140);
    EXPECT_EQ(frame.size.width, 50);
    EXPECT_EQ(button->boardWindow()->windowLevel(), 3000);
    EXPECT_TRUE(button->boardWindow()->isKeyWindow());
  }
}

TEST_F(RadioTest, FloatingButtonDropsOnAnEdgeBand) {
  struct Case {
    const char* name;
    CGPoint start;  // the window's origin before the drag
    CGPoint delta;
    CGPoint expected;
  };
  // Traced for a 50-point button on 320 × 568. From y 300, a drag of −260 ends at y 40, inside the
  // top band, so it snaps to y 0 and keeps x 100; a drag of −259 ends at 41, outside the band, so
  // the button goes to the nearer side, x 0. In the bottom band y clamps to 568 − 50 = 518, and x
  // 290 clamps to 320 − 50 = 270. From x 135 the centre is at 160, exactly half of 320, and that
  // goes right.
  const Case cases[] = {
      {"top at y 40", {100, 300}, {0, -260}, {100, 0}},
      {"top at y 41: nearer side", {100, 300}, {0, -259}, {0, 41}},
      {"beyond the left in the top band", {20, 300}, {-40, -280}, {0, 0}},
      {"beyond the right in the bottom band", {250, 300}, {40, 240}, {270, 518}},
      {"touching the left edge", {0, 300}, {0, -20}, {0, 280}},
      {"exact middle goes right", {100, 300}, {35, 0}, {270, 300}},
  };
  // The button shows only while the radio plays.
  playStation(radioTestStation("1"));
  auto button = DrqFloatView::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case places the window first; the 50 × 50 size matches the button.
    button->boardWindow()->setFrame(CGRectMake(c.start.x, c.start.y, 50, 50));
    auto result = driver.drag(button->boardView(), c.delta);
    ASSERT_TRUE(result) << result.reason;
    // One second lets the snap animation finish before the frame is read.
    driver.advance(1);
    const CGRect frame = button->boardWindow()->frame();
    EXPECT_NEAR(frame.origin.x, c.expected.x, 0.01);
    EXPECT_NEAR(frame.origin.y, c.expected.y, 0.01);
  }
}

TEST_F(RadioTest, FloatingButtonTapPausesHidesAndPostsOnce) {
  playStation(radioTestStation("1"));
  ASSERT_TRUE(buttonShows());
  // The tap goes through the button's accessibility identifier, as a touch would.
  auto tapped = driver.tapAccessibilityIdentifier("DrqFloatView");
  ASSERT_TRUE(tapped) << tapped.reason;
  driver.runUntilIdle();
  EXPECT_FALSE(radio()->isPlaying());
  EXPECT_FALSE(buttonShows());
  EXPECT_EQ(closeCount, 1);
}

// ---------------------------------------------------------------- radio page

constexpr const char* kRadioTestList =
    R"({"status":1,"list":[{"id":"1","title":"新闻","liveurl":"http://127.0.0.1:9/r1.mp3"},)"
    R"({"id":"2","title":"交通","liveurl":"http://127.0.0.1:9/r2.mp3"},)"
    R"({"id":"3","title":"音乐","liveurl":"http://127.0.0.1:9/r3.mp3"}]})";

TEST_F(RadioTest, PageFailureShowsTheRetryImageAndARetryFillsTheList) {
  // A 500 reply is a failed load: a retry button and a failure toast appear, and the radio's
  // datalist stays empty.
  portal.replyStatus(apiPath("radiolist.php"), 500);
  page = std::make_shared<NQBroadcastViewController>();
  window->setRootViewController(page);
  loadList();
  EXPECT_FALSE(page->refreshBtn()->isHidden());
  EXPECT_NE(driver.findViewWithText("获取数据失败"), nullptr);
  EXPECT_TRUE(radio()->datalist().empty());

  portal.replyJSON(apiPath("radiolist.php"), kRadioTestList);
  driver.advance(3);  // the toast leaves
  // The retry request gets the JSON reply registered just before it.
  auto retry = driver.tap(page->refreshBtn());
  ASSERT_TRUE(retry) << retry.reason;
  EXPECT_TRUE(driver.runUntil([&] { return !page->sections.empty(); }));
  driver.runUntilIdle();
  EXPECT_TRUE(page->refreshBtn()->isHidden());
  // All three entries become both table rows and the radio's datalist.
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(radio()->datalist().size(), 3u);
  EXPECT_NE(driver.findViewWithText("交通"), nullptr);
}

TEST_F(RadioTest, PageRowTapsPlayAndTheDiscTurnsOnlyWhilePlaying) {
  showPage(kRadioTestList);
  EXPECT_EQ(buttonImage(), "video_control_btn_pause.png");
  EXPECT_EQ(discAngle(), 0);
  // The second title selects row 1 and plays the station with id 2.
  ASSERT_TRUE(driver.tapText("交通"));
  driver.runUntilIdle();
  EXPECT_EQ(*radio()->playobj()->mid, "2");
  EXPECT_TRUE(radio()->isPlaying());
  EXPECT_EQ(selectedRow(), 1);
  EXPECT_EQ(buttonImage(), "video_control_btn_pause.png");
  // One turn in 7.5 s at a fifth of the speed.
  const double before = discAngle();
  driver.advance(7.5 / 4);
  // Advancing a quarter of 7.5 s should turn a quarter circle, π/2. Adding 4π before the modulo
  // keeps the difference positive, so a wrap past 2π still yields π/2.
  EXPECT_NEAR(std::fmod(discAngle() - before + 4 * M_PI, 2 * M_PI), M_PI / 2, 0.05);

  // The same station while it plays: nothing.
  const auto streams = media()->streams().size();
  ASSERT_TRUE(driver.tapText("交通"));
  driver.runUntilIdle();
  // Tapping the station that is playing opens no stream.
  EXPECT_EQ(media()->streams().size(), streams);

  // Paused: the disc stands, the button shows play, the row stays.
  ASSERT_TRUE(driver.tap(page->playButton()));
  driver.runUntilIdle();
  EXPECT_FALSE(radio()->isPlaying());
  EXPECT_EQ(buttonImage(), "video_control_btn_play.png");
  const double still = discAngle();
  driver.advance(3);
  // A paused disc keeps its angle through 3 s.
  EXPECT_NEAR(discAngle(), still, 1e-9);
  EXPECT_EQ(selectedRow(), 1);

  // The same station while paused starts again; another one switches.
  ASSERT_TRUE(driver.tapText("交通"));
  driver.runUntilIdle();
  // Tapping the paused station opens exactly one new stream instead of resuming.
  EXPECT_EQ(media()->streams().size(), streams + 1);
  ASSERT_TRUE(driver.tapText("音乐"));
  driver.runUntilIdle();
  EXPECT_EQ(*radio()->playobj()->mid, "3");
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(buttonImage(), "video_control_btn_pause.png");
}

TEST_F(RadioTest, PageRecreatedWhilePlayingMarksTheLowerOfEqualRows) {
  auto playing = radioTestStation("2");
  playStation(playing);
  // Id 2 sits at rows 0 and 2, and the page marks row 2, the later one.
  showPage(R"({"status":1,"list":[{"id":"2","title":"交通"},{"id":"1","title":"新闻"},{"id":"2","title":"交通二"}]})");
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(buttonImage(), "video_control_btn_pause.png");
  const double before = discAngle();
  driver.advance(1);
  // The disc turns at once, because the radio was already playing when the page was built.
  EXPECT_NE(discAngle(), before);

  // A list without the current station: no row, but the controls follow.
  page.reset();
  showPage(R"({"status":1,"list":[{"id":"1","title":"新闻"}]})");
  EXPECT_EQ(selectedRow(), std::nullopt);
  // The play button still follows the radio's playing state.
  EXPECT_EQ(buttonImage(), "video_control_btn_pause.png");
}

TEST_F(RadioTest, PageFollowsTheLockScreenOnReturnAndTheFloatingTap) {
  showPage(kRadioTestList);
  ASSERT_TRUE(driver.tapText("新闻"));
  driver.runUntilIdle();
  auto application = UIApplication::sharedApplication();
  application->resignActive();
  // What the application delegate does when the radio plays as it resigns.
  radio()->setIsApplicationEnterBackground(true);
  NSNotificationCenter::defaultCenter().postNotificationName(DRQRadioViewSetSongInformationNotification);
  NSNotificationCenter::defaultCenter().postNotificationName(
      DRQRadioViewStatusNotifiation, nullptr,
      {{DRQRadioKeyStatus, std::string("UIEventSubtypeRemoteControlNextTrack")}});
  driver.runUntilIdle();
  // Next from station 1 moves the radio to station 2.
  EXPECT_EQ(*radio()->playobj()->mid, "2");
  EXPECT_EQ(selectedRow(), 0);  // not followed until the page hears of it
  // Becoming active is when the page catches up with the radio and selects row 1.
  application->becomeActive();
  driver.runUntilIdle();
  EXPECT_EQ(selectedRow(), 1);

  // The floating button pauses the radio; the page's button follows, but the selected row stays.
  ASSERT_TRUE(driver.tapAccessibilityIdentifier("DrqFloatView"));
  driver.runUntilIdle();
  EXPECT_EQ(buttonImage(), "video_control_btn_play.png");
  EXPECT_EQ(selectedRow(), 1);
}

// The header band, the disc and the button over it, and the list below the
// band, on two screen widths; then the rows: a logo or "defaultimg", the
// indicator that lights up on the playing row, and the selected colour.
TEST_F(RadioTest, PageHeaderAndRowsAreLaidOutAndThePlayingRowLightsUp) {
  // Only the first station has a logo URL, so rows 1 and 2 fall back to the default image.
  const char* list = R"({"status":1,"list":[{"id":"1","title":"新闻","picurl":"http://127.0.0.1:9/logo1.png"},)"
                     R"({"id":"2","title":"交通"},{"id":"3","title":"音乐"}]})";
  for (const CGSize size : {CGSizeMake(320, 568), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(std::to_string(size.width));
    page.reset();
    UIScreen::mainScreen()->setSize(size);
    // A new window for each size, so its bounds match the resized screen.
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    showPage(list);
    // The header height is the width times 180/640: 90 on a 320-wide screen and about 105.5 on a
    // 375-wide one. The disc is a square inset 12 points (Hh − 24) and the button one inset 24 (Hh
    // − 48), both centred. On 320 that gives a 66-point disc at x 127 and a 42-point button at x
    // 139, y 24.
    const double W = size.width, Hh = W * 180 / 640;
    EXPECT_EQ(page->viewPlayContent()->frame(), CGRectMake(0, 0, W, Hh));
    // The header's first subview is taken to be the background image.
    auto background = std::dynamic_pointer_cast<UIImageView>(page->viewPlayContent()->subviews().front());
    ASSERT_TRUE(background && background->image());
    EXPECT_EQ(background->image()->name(), "broadcastbg.png");
    EXPECT_EQ(background->frame(), CGRectMake(0, 0, W, Hh));
    EXPECT_EQ(page->backImageView()->frame(), CGRectMake(W / 2 - (Hh - 24) / 2, 12, Hh - 24, Hh - 24));
    EXPECT_EQ(page->playButton()->frame(), CGRectMake(W / 2 - (Hh - 48) / 2, 24, Hh - 48, Hh - 48));
    EXPECT_EQ(page->playButton()->superview(), page->viewPlayContent());
    EXPECT_EQ(page->playButton()->alpha(), 0.75);
    EXPECT_EQ(page->tableView()->frame(), CGRectMake(0, Hh, W, size.height - Hh));
    // The table fills the screen below the header, with rows 70 points high.
    EXPECT_EQ(page->tableView()->rowHeight(), 70);
  }

  auto row = [&](long r) {
    return std::dynamic_pointer_cast<VQLiveCell>(
        page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(r, 0)));
  };
  auto indicator = [&](long r) {
    // The image actually on screen, as opposed to the normal and highlighted images set on the
    // view.
    auto image = row(r)->imgPlaying()->displayedImage();
    return image ? image->name().value_or("") : "";
  };
  ASSERT_TRUE(row(0) && row(1) && row(2));
  // The logo comes through ImageLoader, so the check is on the requested URL rather than on a
  // loaded image.
  EXPECT_EQ(ImageLoader::imageURL(row(0)->imgView())->absoluteString(), "http://127.0.0.1:9/logo1.png");
  EXPECT_EQ(row(1)->imgView()->image()->name(), "defaultimg");
  for (long r = 0; r < 3; ++r) {
    EXPECT_EQ(row(r)->imgPlaying()->image()->name(), "radio_noplay.png");
    EXPECT_EQ(row(r)->imgPlaying()->highlightedImage()->name(), "radio_playing.png");
    EXPECT_EQ(indicator(r), "radio_noplay.png");
  }

  // Tapping row 1 lights only its indicator.
  ASSERT_TRUE(driver.tapText("交通"));
  driver.runUntilIdle();
  EXPECT_EQ(indicator(1), "radio_playing.png");
  EXPECT_EQ(indicator(0), "radio_noplay.png");
  EXPECT_TRUE(row(1)->isSelected());
  ASSERT_TRUE(row(1)->selectedBackgroundView());
  // The selected background uses the components 253, 222, 140 on a 0–255 scale.
  EXPECT_TRUE(UIColorEqual(row(1)->selectedBackgroundView()->backgroundColor(), UIColorRGB255(253, 222, 140)));
  EXPECT_TRUE(driver.isShowing(row(1)->selectedBackgroundView()));

  // A TV channel row (any other type) has no indicator.
  auto channel = std::make_shared<VQLiveCell>(UITableViewCellStyleDefault, std::string("tv"));
  channel->setLivetype(0);
  channel->setLiveObj(radioTestStation("9"));
  EXPECT_FALSE(channel->imgPlaying()->image());
  EXPECT_FALSE(channel->imgPlaying()->highlightedImage());
  // Without a logo URL it shows the same default image as a radio row.
  EXPECT_EQ(channel->imgView()->image()->name(), "defaultimg");
}
