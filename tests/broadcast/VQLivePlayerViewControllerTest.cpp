/*
 * Tests the live player screen against a faked portal. They check which schedule row is marked as
 * on air or being played, what the movie player is given and from where it starts, and when a
 * day's schedule is asked for again. They also cover the screen layout, full screen, address
 * filtering in play, the seven day tabs and live-address detection. LivePlayerScheduleTest pins
 * the time zone and a virtual date clock. openChannel pushes the screen and waits for today's
 * first reply, and the helpers then read the visible page's rows and the player's recorded calls.
 * Loops over cases reset the clock and requests and pop the screen each round, because the screen,
 * portal and clock are shared fixture state.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "broadcast/PlayBillListViewController.h"
#include "broadcast/VQLivePlayBillListViewController.h"
#include "broadcast/VQLivePlayerViewController.h"
#include "broadcast/VQPagedPlayBillViewController.h"
#include "broadcast/VQPlayBillCell.h"
#include "broadcast/VQPlayBillListViewController.h"
#include "foundation/NSDate.h"
#include "foundation/NSTimeZone.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "news/NewsScreenTest.h"
#include "portal/VQDateObj.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

// 2015-03-10 09:30 in Shanghai.
constexpr double kScheduleNow = 1425951000;
// Day keys sent as the "data" query and compared with VQDateObj::value; they only match
// kScheduleNow because SetUp puts the default zone in Shanghai.
constexpr const char* kScheduleToday = "2015-03-10";
constexpr const char* kScheduleYesterday = "2015-03-09";
// The channel's own stream, which the live kind (type 0) is expected to play, from 0, for the row
// on air.
constexpr const char* kScheduleChannelStream = "http://127.0.0.1:1/live/ch7.m3u8";

// One programme of a scripted reply: time is "HH:MM:SS" text (one test passes a malformed one on
// purpose), enabled marks a started programme, and an empty url means the derived replay stream.
struct ScheduleRow {
  const char* time;
  bool enabled;
  std::string url;
};

// Programmes of one day: 早间新闻 08:00, 兰维生活 09:00, 午间剧场 10:00 (and
// more when given more rows), each with its replay stream unless given one.
std::string scheduleReply(const std::vector<ScheduleRow>& rows) {
  // Names repeat every four rows through i % 4, so a 24-row day shows each name six times.
  const char* names[] = {"早间新闻", "兰维生活", "午间剧场", "晚间新闻"};
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string time = rows[i].time;
    std::string url = rows[i].url;
    // The first two characters of the time name the file, so "09:00:00" gives 09.mp4; a test that
    // needs a different stream passes it explicitly.
    if (url.empty()) url = "http://127.0.0.1:1/replay/" + time.substr(0, 2) + ".mp4";
    // The id is a 1-based string, and enabled is sent as the text "true" or "false" rather than a
    // JSON boolean; the stream goes under "ios".
    list.push_back({{"id", std::to_string(i + 1)},
                    {"name", names[i % 4]},
                    {"time", time},
                    {"enabled", rows[i].enabled ? "true" : "false"},
                    {"ios", url}});
  }
  // Wrapped with status 1 and serialized, ready for portal.replyJSON.
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

// At 09:30 the 08:00 and 09:00 rows have started and 10:00 has not; onAirURL overrides only the
// 09:00 row's stream.
std::string standardSchedule(const std::string& onAirURL = "") {
  return scheduleReply({{"08:00:00", true, ""}, {"09:00:00", true, onAirURL}, {"10:00:00", false, ""}});
}

class LivePlayerScheduleTest : public NewsScreenTest {
 protected:
  // The zone is set before the base SetUp so anything built there sees Shanghai days; the date
  // clock is pinned last.
  void SetUp() override {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    NewsScreenTest::SetUp();
    setScheduleClock(kScheduleNow);
  }
  // From now on the date follows the virtual clock from `moment`.
  static void setScheduleClock(double moment) {
    // Example: if the loop reads 100 now, then at loop time 1900 the date reads moment + 1800,
    // which is 10:00 for kScheduleNow. The date therefore moves only when the driver advances the
    // loop.
    const double start = RunLoop::main().now();
    NSDate::setClock([start, moment] { return moment + RunLoop::main().now() - start; });
  }
  void TearDown() override {
    // The screen is popped only when a test left one, then released, and the loop is drained so
    // its pending work runs before the base tears down; the clock and zone are restored last.
    if (screen && navigation()) navigation()->popToRootViewControllerAnimated(false);
    screen.reset();
    driver.runUntilIdle();
    NewsScreenTest::TearDown();
    NSDate::setClock(nullptr);
    NSTimeZone::setDefaultTimeZone(nullptr);
  }

  // Type 1 uses the per-programme endpoint; every other type, 0 and 2 included, uses playbill.php.
  static std::string scheduleEndpoint(int type) { return apiPath(type == 1 ? "playbillquistra.php" : "playbill.php"); }
  // Turns the run loop until the portal has had `count` schedule requests
  // (a request may be started by work the loop has yet to run).
  bool waitForScheduleRequests(int type, std::size_t count) {
    // Uses >= so that extra requests still end the wait.
    return waitFor([&] { return portal.requestCount(scheduleEndpoint(type)) >= count; });
  }
  // Requests of a day so far.
  std::size_t dayRequests(int type, const std::string& day) const {
    // Only requests whose "data" equals day are counted; requests without that key are skipped.
    std::size_t count = 0;
    for (const auto& request : portal.requestsTo(scheduleEndpoint(type)))
      if (request.query.count("data") && request.query.at("data") == day) ++count;
    return count;
  }

  // Pushes the live player screen of channel 7 (after `prepare`) and waits
  // for today's schedule.
  void openChannel(int type, const std::function<void(VQLivePlayerViewController&)>& prepare = {},
                   bool waitForSchedule = true) {
    // The request is expected to carry mid as "id", and the screen title is expected to be the
    // channel's name.
    auto channel = std::make_shared<VQLiveObj>();
    channel->mid = "7";
    channel->name = "兰维新闻综合";
    channel->liveurl = kScheduleChannelStream;
    screen = std::make_shared<VQLivePlayerViewController>();
    screen->setLiveObj(channel);
    screen->setChanneltype(type);
    // prepare runs before the push, so its state is in place before the view loads.
    if (prepare) prepare(*screen);
    navigation()->pushViewController_animated(screen, false);
    // Callers pass waitForSchedule = false when the first reply fails or the clock is frozen, and
    // then wait themselves.
    driver.runUntilIdle();
    if (waitForSchedule) waitForReply(1);
  }
  // Where the stream last set started: the seek made as it began playing.
  double startedAt() const {
    // Replays the recorded calls in order: each contentURL call resets the seek, so only a seek
    // made after the last stream set counts, and 0 means none.
    double seek = 0;
    for (const auto& call : screen->moviePlayer()->calls()) {
      if (call.rfind("contentURL", 0) == 0) seek = 0;
      // "currentPlaybackTime " is 20 characters long, so substr(20) starts at the number, which
      // NumberText::leading reads.
      if (call.rfind("currentPlaybackTime ", 0) == 0) seek = NumberText::leading(call.substr(20));
    }
    return seek;
  }
  // The pager's visible controller cast to the list type; it is null when none is shown or the
  // cast fails.
  std::shared_ptr<PlayBillListViewController> page() const {
    return std::dynamic_pointer_cast<PlayBillListViewController>(
        screen->playbillView()->pageViewController()->visibleController());
  }
  // Waits until the page shown has its first reply, the portal having had `requestsSoFar`.
  void waitForReply(std::size_t requestsSoFar) {
    // First the request count must be reached. Then the visible page must have scrolled while the
    // count is still exactly requestsSoFar, so a page that asked again before settling makes the
    // wait fail.
    ASSERT_TRUE(waitForScheduleRequests(screen->channeltype(), requestsSoFar));
    ASSERT_TRUE(waitFor([&] {
      auto list = page();
      return list && list->isScolled() && portal.requestCount(scheduleEndpoint(screen->channeltype())) == requestsSoFar;
    }));
    ASSERT_TRUE(waitUntilIdle());
    driver.runUntilIdle();
  }
  // Turns to a day tab through the segment bar and waits for its first reply.
  void showDay(std::size_t index) {
    // Taps the tab by its showName text: index 0 is today, 1 yesterday, and so on.
    ASSERT_TRUE(driver.tapText(*screen->playbillView()->categorys()[index]->showName));
    driver.runUntilIdle();
    ASSERT_TRUE(waitFor([&] { return page() && page()->isScolled(); }));
    driver.runUntilIdle();
  }
  // Each row's status, "*" marking a red (playing) row.
  std::vector<std::string> statuses() const {
    // Cells come from the data-source method for every row, including rows off screen; a status in
    // red gets "*" appended, so "回播*" is the row being played.
    std::vector<std::string> out;
    auto list = page();
    auto table = list->tableView();
    for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<VQPlayBillCell>(
          list->tableView_cellForRowAtIndexPath(table, NSIndexPath::indexPathForRow_inSection(row, 0)));
      std::string text = cell->status()->text();
      if (UIColorEqual(cell->status()->textColor(), UIColor::redColor())) text += "*";
      out.push_back(text);
    }
    return out;
  }
  std::string playing() const {
    auto url = screen->moviePlayer()->contentURL();
    // An empty string stands for no stream set.
    return url ? url->absoluteString() : "";
  }
  // Each call starting with contentURL is one stream set, so equal counts before and after an
  // action mean nothing was started again.
  long contentURLCalls() const {
    long count = 0;
    for (const auto& call : screen->moviePlayer()->calls())
      if (call.rfind("contentURL", 0) == 0) ++count;
    return count;
  }
  bool controlsLive() const { return screen->moviePlayer()->controls()->isLive(); }

  std::shared_ptr<VQLivePlayerViewController> screen;
};

// The player's state before today's page loads.
enum class SchedulePlayerBefore { Idle, LiveToday, PastDay };

// Sets the player's state before the view loads. LiveToday points at today's first row and calls
// play. PastDay points at yesterday's second row and is not live.
void prepareSchedulePlayer(VQLivePlayerViewController& player, SchedulePlayerBefore state) {
  switch (state) {
    case SchedulePlayerBefore::Idle:
      return;
    case SchedulePlayerBefore::LiveToday:
      player.setPlaydate(VQDateObj::InitWithShow_value_today("今天", kScheduleToday, true));
      player.setPlayIndex(0);
      player.setIsPlayLive(true);
      player.play("http://127.0.0.1:1/replay/08.mp4");  // before the view: only remembered
      return;
    case SchedulePlayerBefore::PastDay:
      player.setPlaydate(VQDateObj::InitWithShow_value_today("昨天", kScheduleYesterday, false));
      player.setPlayIndex(1);
      player.setIsPlayLive(false);
      return;
  }
}

// Per case: the rows expected, the stream started ("" when none), its start seek and the play
// index. With an idle player, the programme kind seeks 1800 s into the 09:00 replay, which is
// 09:30 minus 09:00. A live stream for that row instead starts at 0.
TEST_F(LivePlayerScheduleTest, TodayMarksTheProgrammeOnAirPlaysItAndAsksAgainWhenTheNextIsDue) {
  struct Case {
    const char* name;
    int type;
    const char* onAirURL;
    SchedulePlayerBefore before;
    std::vector<std::string> rows;
    std::string plays;  // "" when nothing new plays
    double start;
    long playIndex;
  };
  const std::string replay9 = "http://127.0.0.1:1/replay/09.mp4";
  const std::string live9 = "http://127.0.0.1:1/live/09.m3u8";
  const Case cases[] = {
      {"live kind, idle", 0, "", SchedulePlayerBefore::Idle, {"回播", "直播*", "等待"}, kScheduleChannelStream, 0, 1},
      {"programme kind, idle", 1, "", SchedulePlayerBefore::Idle, {"回播", "直播*", "等待"}, replay9, 1800, 1},
      {"programme kind, idle, live stream",
       1,
       "http://127.0.0.1:1/live/09.m3u8",
       SchedulePlayerBefore::Idle,
       {"回播", "直播*", "等待"},
       live9,
       0,
       1},
      {"live kind, live earlier today", 0, "", SchedulePlayerBefore::LiveToday, {"回播", "直播*", "等待"}, "", 0, 1},
      {"programme kind, live earlier today",
       1,
       "",
       SchedulePlayerBefore::LiveToday,
       {"回播", "直播*", "等待"},
       replay9,
       0,
       1},
      {"live kind, past programme", 0, "", SchedulePlayerBefore::PastDay, {"回播", "直播", "等待"}, "", 0, 1},
      {"programme kind, past programme", 1, "", SchedulePlayerBefore::PastDay, {"回播", "直播", "等待"}, "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case resets the clock, because the previous case moved it past 10:00.
    setScheduleClock(kScheduleNow);
    portal.clearRequests();
    // Replies are set up before openChannel, because the page asks as soon as the view loads.
    portal.replyJSON(scheduleEndpoint(c.type), standardSchedule(c.onAirURL));
    openChannel(c.type, [&](VQLivePlayerViewController& player) { prepareSchedulePlayer(player, c.before); });
    EXPECT_EQ(portal.lastRequest(scheduleEndpoint(c.type))->query,
              (std::map<std::string, std::string>{{"id", "7"}, {"data", kScheduleToday}}));
    EXPECT_EQ(statuses(), c.rows);
    EXPECT_EQ(playing(), c.plays);
    if (!c.plays.empty()) {
      EXPECT_DOUBLE_EQ(startedAt(), c.start);
      EXPECT_TRUE(controlsLive());
    }
    EXPECT_EQ(screen->playIndex(), c.playIndex);

    // 10:00 is 1800 s away.
    driver.advance(1799);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(dayRequests(c.type, kScheduleToday), 1u);
    driver.advance(1);
    EXPECT_TRUE(waitForScheduleRequests(c.type, 2));

    // Pops and releases the screen so the next case opens a fresh one with no timer left behind.
    navigation()->popToRootViewControllerAnimated(false);
    screen.reset();
    driver.runUntilIdle();
  }
}

// All three rows have started, so the last is on air and plays the channel stream at index 2. With
// no programme still to come, the page holds no next-bill timer.
TEST_F(LivePlayerScheduleTest, AllStartedPlaysTheLastOnceAndAsksNoMore) {
  portal.replyJSON(scheduleEndpoint(0),
                   scheduleReply({{"08:00:00", true, ""}, {"09:00:00", true, ""}, {"10:00:00", true, ""}}));
  openChannel(0);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "回播", "直播*"}));
  EXPECT_EQ(playing(), kScheduleChannelStream);
  EXPECT_EQ(screen->playIndex(), 2);
  EXPECT_FALSE(page()->nextBillTimer());

  // Coming back to the page does not start the stream again.
  const long calls = contentURLCalls();
  // Leaving today and coming back must not set the stream again, and a whole day later today is
  // still asked only once.
  showDay(1);
  showDay(0);
  EXPECT_EQ(contentURLCalls(), calls);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "回播", "直播*"}));
  driver.advance(86400);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(dayRequests(0, kScheduleToday), 1u);
}

// Neither row has started: both wait, nothing plays, no play date is chosen and no timer is set.
TEST_F(LivePlayerScheduleTest, NothingStartedMarksAndPlaysNothing) {
  portal.replyJSON(scheduleEndpoint(1), scheduleReply({{"10:00:00", false, ""}, {"11:00:00", false, ""}}));
  openChannel(1);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"等待", "等待"}));
  EXPECT_EQ(playing(), "");
  EXPECT_FALSE(screen->playdate());
  EXPECT_FALSE(page()->nextBillTimer());
}

// "10:00" has no seconds, so the next start cannot be read, and each type retries after 5 s: 4.9 s
// gives no request and 0.1 s more gives one.
TEST_F(LivePlayerScheduleTest, AnUnreadableNextTimeAsksAgainAfterFiveSeconds) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    setScheduleClock(kScheduleNow);
    portal.clearRequests();
    portal.replyJSON(scheduleEndpoint(type), scheduleReply({{"09:00:00", true, ""}, {"10:00", false, ""}}));
    openChannel(type);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"直播*", "等待"}));
    driver.advance(4.9);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(dayRequests(type, kScheduleToday), 1u);
    driver.advance(0.1);
    EXPECT_TRUE(waitForScheduleRequests(type, 2));
    navigation()->popToRootViewControllerAnimated(false);
    screen.reset();
    driver.runUntilIdle();
  }
}

// Switching days twice must leave one pending request for today, so 1800 s later there are exactly
// two in all. After the screen closes, 7200 s bring none.
TEST_F(LivePlayerScheduleTest, ReappearingKeepsOneWaitingRequestAndAClosedScreenNone) {
  portal.replyJSON(scheduleEndpoint(0), standardSchedule());
  openChannel(0);
  for (int i = 0; i < 2; ++i) {
    showDay(1);
    showDay(0);
  }
  driver.advance(1800);
  ASSERT_TRUE(waitForScheduleRequests(0, 2));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(dayRequests(0, kScheduleToday), 2u);

  // Closed: nothing waits for it any more.
  ASSERT_TRUE(waitFor([&] { return page()->nextBillTimer() != nullptr; }));
  navigation()->popToRootViewControllerAnimated(false);
  screen.reset();
  driver.runUntilIdle();
  driver.advance(7200);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(dayRequests(0, kScheduleToday), 2u);
}

// A tap on the started 08:00 row plays its replay from 0 and leaves live mode; a tap on the on-air
// row goes back to the channel stream in live mode.
TEST_F(LivePlayerScheduleTest, TapsSwitchBetweenAReplayAndTheProgrammeOnAir) {
  portal.replyJSON(scheduleEndpoint(0), standardSchedule());
  openChannel(0);
  ASSERT_TRUE(driver.tapText("早间新闻"));
  driver.runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播*", "直播", "等待"}));
  EXPECT_EQ(playing(), "http://127.0.0.1:1/replay/08.mp4");
  EXPECT_DOUBLE_EQ(startedAt(), 0);
  EXPECT_FALSE(screen->isPlayLive());
  EXPECT_FALSE(controlsLive());

  ASSERT_TRUE(driver.tapText("兰维生活"));
  driver.runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "直播*", "等待"}));
  EXPECT_EQ(playing(), kScheduleChannelStream);
  EXPECT_TRUE(controlsLive());

  // Not started, or already playing: nothing.
  const long calls = contentURLCalls();
  // The 10:00 row has not started and the 09:00 row is already playing, so neither tap sets the
  // stream again.
  ASSERT_TRUE(driver.tapText("午间剧场"));
  ASSERT_TRUE(driver.tapText("兰维生活"));
  driver.runUntilIdle();
  EXPECT_EQ(contentURLCalls(), calls);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "直播*", "等待"}));
}

// Yesterday's rows are all replays except the unstarted 10:00 row. Playing one marks it on
// yesterday's page only; today still shows "直播" on the row on air, but without the mark.
TEST_F(LivePlayerScheduleTest, OtherDaysMarkOnlyTheRowOfThePlayersDay) {
  portal.replyJSON(scheduleEndpoint(0), standardSchedule());
  openChannel(0);
  showDay(1);
  EXPECT_EQ(portal.lastRequest(scheduleEndpoint(0))->query.at("data"), kScheduleYesterday);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "回播", "等待"}));
  ASSERT_TRUE(driver.tapText("早间新闻"));
  driver.runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播*", "回播", "等待"}));
  EXPECT_EQ(screen->playdate()->value, kScheduleYesterday);

  // Today no longer shows a playing row, but still the one on air.
  showDay(0);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "直播", "等待"}));

  // A played row past the day's rows marks nothing and breaks nothing.
  navigation()->popToRootViewControllerAnimated(false);
  screen.reset();
  driver.runUntilIdle();
  portal.clearRequests();
  // Play index 9 is past the three rows; the pages must simply mark nothing until a row is tapped.
  openChannel(0, [](VQLivePlayerViewController& player) {
    player.setPlaydate(VQDateObj::InitWithShow_value_today("昨天", kScheduleYesterday, false));
    player.setPlayIndex(9);
  });
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "直播", "等待"}));
  showDay(1);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "回播", "等待"}));
  ASSERT_TRUE(driver.tapText("兰维生活"));
  driver.runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"回播", "回播*", "等待"}));
}

// The date is frozen 0.4 s before 10:00, so each reply schedules the next request almost at once.
// The live kind waits 1 s between requests and the programme kind 5 s.
TEST_F(LivePlayerScheduleTest, TheNextProgrammeUnderASecondAwayIsAskedAfterOneSecondOrAfterFive) {
  // The date stands still while the loop's clock moves: every reply says
  // the next programme is 0.4 s away, so the live kind would ask again at
  // once, reply after reply.
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    NSDate::setClock([] { return kScheduleNow + 1799.6; });  // 09:59:59.6
    portal.clearRequests();
    portal.replyJSON(scheduleEndpoint(type), standardSchedule());
    openChannel(type, {}, false);
    ASSERT_TRUE(waitFor([&] { return page() && page()->isScolled(); }));
    const double wait = type == 0 ? 1 : 5;
    // Replies arriving while the loop turns leave the count where it is.
    ASSERT_TRUE(waitUntilIdle());
    // Replies that arrive while the loop turns must not bring a second request before the wait has
    // passed.
    EXPECT_EQ(portal.requestCount(scheduleEndpoint(type)), 1u);
    driver.advance(wait - 0.1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(portal.requestCount(scheduleEndpoint(type)), 1u);
    // Ten seconds more ask at most once a `wait`.
    for (int second = 0; second < 10; ++second) {
      driver.advance(1);
      ASSERT_TRUE(waitFor([&] { return page()->nextBillTimer() != nullptr; }));
      // Bound: 2 + floor((second + 0.1) / wait). For wait 5, seconds 0–4 allow 2 and second 5
      // allows 3; for wait 1 the bound grows each second.
      EXPECT_LE(portal.requestCount(scheduleEndpoint(type)), 2u + std::size_t((second + 0.1) / wait));
    }
    if (type == 0) {
      // The live kind must keep asking, about once a second, so it reaches at least ten requests.
      EXPECT_GE(portal.requestCount(scheduleEndpoint(type)), 10u);
    }
    navigation()->popToRootViewControllerAnimated(false);
    screen.reset();
    driver.runUntilIdle();
  }
}

// A failed day shows the load-failure image below the top 24 points; a tap
// on it lights it up while the day is asked again, and the first reply that
// arrives scrolls the row being played to the top.
TEST_F(LivePlayerScheduleTest, AFailedDayRetriesFromItsImageAndThenScrollsToThePlayedRow) {
  // A day of 24 hourly programmes, the first nine started.
  std::vector<std::string> times;
  // Hours below ten get a leading zero, for example "05:00:00".
  for (int hour = 0; hour < 24; ++hour) times.push_back((hour < 10 ? "0" : "") + std::to_string(hour) + ":00:00");
  std::vector<ScheduleRow> rows;
  // rows keeps c_str pointers into times, so times must outlive rows and stay unchanged; the first
  // nine hours are started.
  for (int hour = 0; hour < 24; ++hour) rows.push_back({times[static_cast<std::size_t>(hour)].c_str(), hour < 9, ""});
  // The first request fails with status 500, so the page shows its load-failure image.
  portal.replyStatus(scheduleEndpoint(0), 500);
  // Today's 05:00 replay is being played.
  openChannel(
      0,
      [](VQLivePlayerViewController& player) {
        player.setPlaydate(VQDateObj::InitWithShow_value_today("今天", kScheduleToday, true));
        player.setPlayIndex(5);
        player.setIsPlayLive(false);
      },
      false);
  // The image sits 24 points down, spans the page's width, and shows over an empty, unscrolled
  // table.
  ASSERT_TRUE(waitFor([&] { return page() && !page()->refreshBtn()->isHidden(); }));
  auto list = page();
  const CGSize size = list->view()->bounds().size;
  EXPECT_EQ(list->refreshBtn()->frame().origin.y, 24);
  EXPECT_EQ(list->refreshBtn()->frame().size.width, size.width);
  EXPECT_TRUE(driver.isShowing(list->refreshBtn()));
  EXPECT_FALSE(list->isScolled());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);

  // The next reply is the full day, but it is held so the highlight can be seen while the request
  // is open; release then lets it arrive.
  portal.replyJSON(scheduleEndpoint(0), scheduleReply(rows));
  portal.hold(scheduleEndpoint(0));
  ASSERT_TRUE(driver.tap(list->refreshBtn()));
  EXPECT_TRUE(list->refreshBtn()->isHighlighted());
  portal.release(scheduleEndpoint(0));
  ASSERT_TRUE(waitFor([&] { return list->isScolled(); }));
  driver.runUntilIdle();
  EXPECT_FALSE(list->refreshBtn()->isHighlighted());
  EXPECT_TRUE(list->refreshBtn()->isHidden());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 24);
  // Play index 5 with the 30-point offset per row expected here gives 150, so the played 05:00 row
  // is at the top.
  EXPECT_EQ(list->tableView()->contentOffset().y, 5 * 30) << "the played row at the top";
  EXPECT_EQ(statuses()[5], "回播*");
}

// --- The screen and its pager ---

class LivePlayerScreenTest : public LivePlayerScheduleTest {};

// Types 0 and 2 get the live list on playbill.php, and type 1 the per-programme list. After 0.7 s
// the player is 320 by 240 (4:3) at the top, the pager begins below it at 240, and there are seven
// day tabs.
TEST_F(LivePlayerScreenTest, PagesFollowTheChannelTypeUnderA43Player) {
  struct Case {
    int type;
    const char* endpoint;
    bool perProgramme;
  };
  const Case cases[] = {{0, "playbill.php", false}, {1, "playbillquistra.php", true}, {2, "playbill.php", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    portal.clearRequests();
    portal.replyJSON(apiPath(c.endpoint), standardSchedule());
    openChannel(c.type);
    EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<VQPlayBillListViewController>(page())), c.perProgramme);
    EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<VQLivePlayBillListViewController>(page())), !c.perProgramme);
    EXPECT_EQ(screen->title(), "兰维新闻综合");
    driver.advance(0.7);
    EXPECT_EQ(screen->moviePlayer()->view()->frame(), CGRectMake(0, 0, 320, 240));
    EXPECT_DOUBLE_EQ(screen->moviePlayer()->view()->alpha(), 1);
    EXPECT_EQ(screen->playbillView()->view()->frame().origin.y, 240);
    EXPECT_EQ(screen->playbillView()->categorys().size(), 7u);
    navigation()->popToRootViewControllerAnimated(false);
    screen.reset();
    driver.runUntilIdle();
  }
}

// Leaving the player's full screen puts the movie back into the screen, in
// its 4:3 frame under the navigation bar.
TEST_F(LivePlayerScreenTest, LeavingFullScreenReturnsThePlayerToItsFrame) {
  portal.replyJSON(scheduleEndpoint(0), standardSchedule());
  openChannel(0);
  driver.advance(0.7);
  auto player = screen->moviePlayer();
  auto movie = player->view();
  // The fullscreen change is animated, so the driver advances 2 s before each check.
  player->setFullscreen_animated(true, true);
  driver.advance(2);
  ASSERT_TRUE(player->isFullscreen());
  EXPECT_NE(movie->superview(), screen->view());
  player->setFullscreen_animated(false, true);
  driver.advance(2);
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_EQ(movie->superview(), screen->view());
  EXPECT_EQ(movie->frame(), CGRectMake(0, 0, 320, 240));
  // In window coordinates the movie sits 64 points lower, below the navigation bar.
  EXPECT_EQ(movie->convertRect_toView(movie->bounds(), nullptr), CGRectMake(0, 64, 320, 240));
  EXPECT_DOUBLE_EQ(movie->alpha(), 1);
  EXPECT_TRUE(driver.isShowing(movie));
}

// play_start sets the initial playback time, and play sets the same address again from 0.
// Addresses that are not web ones, as well as an empty string or "null", leave nothing playing,
// but playurl still records the text.
TEST_F(LivePlayerScreenTest, PlayRestartsAndGivesTheStreamOnlyAWebAddress) {
  portal.replyJSON(scheduleEndpoint(0), scheduleReply({{"10:00:00", false, ""}}));
  openChannel(0);
  screen->play_start("http://127.0.0.1:1/replay/a.mp4", 30);
  EXPECT_EQ(playing(), "http://127.0.0.1:1/replay/a.mp4");
  EXPECT_DOUBLE_EQ(screen->moviePlayer()->initialPlaybackTime(), 30);
  const long calls = contentURLCalls();
  screen->play("http://127.0.0.1:1/replay/a.mp4");
  EXPECT_EQ(contentURLCalls(), calls + 1);  // the same address starts again
  EXPECT_DOUBLE_EQ(screen->moviePlayer()->initialPlaybackTime(), 0);
  for (const char* text : {"ftp://127.0.0.1/a.mp4", "file:///etc/passwd", "", "null"}) {
    screen->play(std::string(text));
    EXPECT_EQ(playing(), "") << text;
    EXPECT_EQ(screen->playurl(), text);
  }
}

// --- Day tabs ---

TEST(PlayBillDayTabsTest, SevenConsecutiveCalendarDaysBackFromToday) {
  struct Case {
    const char* zone;
    double now;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"Asia/Shanghai",
       1425951000,  // 2015-03-10 09:30
       {"2015-03-10", "2015-03-09", "2015-03-08", "2015-03-07", "2015-03-06", "2015-03-05", "2015-03-04"}},
      {"Europe/Berlin",
       1427668200,  // 2015-03-30 00:30, the day after the clocks went forward
       {"2015-03-30", "2015-03-29", "2015-03-28", "2015-03-27", "2015-03-26", "2015-03-25", "2015-03-24"}},
      {"Europe/Berlin",
       1445898600,  // 2015-10-26 23:30, the day after the clocks went back
       {"2015-10-26", "2015-10-25", "2015-10-24", "2015-10-23", "2015-10-22", "2015-10-21", "2015-10-20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.front());
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(c.zone));
    const auto days = VQPagedPlayBillViewController::playDatesFrom(NSDate::dateWithTimeIntervalSince1970(c.now));
    ASSERT_EQ(days.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(days[i]->value, c.values[i]) << i;
      EXPECT_EQ(days[i]->today, i == 0) << i;
    }
    EXPECT_EQ(days[0]->showName, "今天");
    EXPECT_EQ(days[1]->showName, "昨天");
    EXPECT_EQ(days[2]->showName, "前天");
    // From the fourth tab on, the name is the value without its year, from index 5.
    EXPECT_EQ(days[3]->showName, c.values[3].substr(5));
    EXPECT_EQ(days[6]->showName, c.values[6].substr(5));
  }
  // A plain TEST has no teardown, so the default zone is restored here.
  NSTimeZone::setDefaultTimeZone(nullptr);
}

// Expected: true only when the first "live" is found past index 0. "livelive" is false although a
// second "live" follows, "a-live" is true, and an absent address is false.
TEST(PlayBillLiveUrlTest, LiveSomewhereButAtTheStart) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::string("http://a/live/1.m3u8"), true},
      {std::string("live/1.m3u8"), false},
      {std::string("http://a/vod/1.mp4"), false},
      {std::string("livelive"), false},
      {std::string("a-live"), true},
      {std::nullopt, false},
  };
  for (const auto& [url, live] : cases)
    EXPECT_EQ(VQPlayBillListViewController::isLiveUrl(url), live) << url.value_or("nil");
}

}  // namespace
