/*
 * Tests the behaviour of DRQMoviePlayerControls over a scripted media backend. This covers time
 * label text, the 0.3 s fade and the 5.0 s automatic hiding, controls held by a finger, state and
 * spinner driven by player notifications, quick channel switches, the failure message, and
 * isolation from a second player. It also covers the seek buttons, full screen, live mode and the
 * route picker. The fixture replaces the base host with one that counts movieTimedOut calls, so
 * tests can check that the host is told exactly once on an end or a failure. Each scenario builds
 * its player with makeBehaviourPlayer, then sets a URL and drives the newest ScriptedMediaStream
 * and the test clock.
 */
#include <cmath>
#include <limits>

#include "broadcast/DRQAirplayView.h"
#include "broadcast/DRQButton.h"
#include "broadcast/DRQMoviePlayerControlsBar.h"
#include "broadcast/MoviePlayerTest.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "media/MPVolumeView.h"
#include "media/ScriptedMediaBackend.h"
#include "uikit/CALayer.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "uikit/UISlider.h"
#include "uikit/UITouch.h"

namespace {

// The TV page's host that also counts the end-of-playback calls.
class ControlsBehaviourHost : public MoviePlayerTestHost {
 public:
  // Counts movieTimedOut calls. The tests expect one both after a normal end and after a failed
  // stream.
  int timedOut = 0;
  void movieTimedOut() override { ++timedOut; }
};

class DRQMoviePlayerControlsBehaviourTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    MoviePlayerTest::SetUp();
    // The counting host takes over the base host's view, and countingHost keeps its concrete type
    // so the count can be read.
    auto counting = std::make_shared<ControlsBehaviourHost>();
    counting->view = host->view;
    host = counting;
    countingHost = counting;
  }

  // Non-live controls of the style over a playing clip of 200 s.
  void makeBehaviourPlayer(int style = DRQMoviePlayerControlsStyleDefault, bool live = false) {
    // Laying out the window right away gives the controls real frames before any tap or drag.
    makePlayer(style, live);
    window->layoutIfNeeded();
  }
  // The default URL is a network one, which leaves the controls loading until the stream can play
  // through.
  void playNetworkClip(const std::string& url = "http://127.0.0.1/clip.mp4") {
    player->setContentURL(NSURL::URLWithString(url));
    driver.runUntilIdle();
  }
  // The newest stream belongs to the URL set last. With two players, it is whichever player set
  // its URL most recently.
  std::shared_ptr<ScriptedMediaStream> stream() const { return ScriptedMediaBackend::shared()->newest(); }
  void showBars() {
    // After showControls, advancing 0.3 s lets the fade-in finish before isShowing() is checked.
    controls->showControls(nullptr);
    driver.advance(0.3);
    ASSERT_TRUE(controls->isShowing());
  }
  int callsOf(const std::string& call) const {
    int n = 0;
    // Counts exact matches in the player's call log, such as "pause".
    for (const auto& c : player->calls()) n += c == call;
    return n;
  }

  // Shown bars, then a press released on the route button opens the picker.
  void openRoutePicker(UIUserInterfaceIdiom idiom) {
    // The route record and the idiom are set before the player is built.
    MPVolumeView::resetForTesting();
    UIDevice::currentDevice()->setUserInterfaceIdiom(idiom);
    makeBehaviourPlayer();
    showBars();
    // A zero-offset drag with a 0.02 s hold is a press released inside, which opens the picker.
    ASSERT_TRUE(driver.drag(controls->airplayView(), {0, 0}, 0.02));
    ASSERT_TRUE(driver.visibleActionSheet()) << "the picker opened";
  }

  std::shared_ptr<ControlsBehaviourHost> countingHost;
};

TEST_F(DRQMoviePlayerControlsBehaviourTest, TimeLabelsReadUnknownTimesAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double current, total;
    bool countdown;
    const char* elapsed;
    const char* remaining;
  };
  // Times are shown as m:ss. With countdown on, remaining is shown as -(total − current), for
  // example 200 − 75 = 125 → "-2:05". With countdown off, remaining is the total, 3:20. A total of
  // 0, NaN or infinity gives 0:00. A current of NaN or −4 gives 0:00. Minutes never roll into
  // hours: 3600 s shows "60:00".
  const Case cases[] = {
      {75, 200, true, "1:15", "-2:05"},     {75, 200, false, "1:15", "3:20"},      {0, 0, true, "0:00", "-0:00"},
      {75, 0, true, "1:15", "-0:00"},       {75, 0, false, "1:15", "0:00"},        {75, nan, true, "1:15", "-0:00"},
      {nan, 200, true, "0:00", "-3:20"},    {75, inf, true, "1:15", "-0:00"},      {-4, 200, true, "0:00", "-3:20"},
      {3599, 3600, true, "59:59", "-0:01"}, {3599, 3600, false, "59:59", "60:00"},
  };
  makeBehaviourPlayer();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " of " << c.total << (c.countdown ? " counting down" : ""));
    controls->setTimeRemainingDecrements(c.countdown);
    controls->setTimeLabelValues_totalTime(c.current, c.total);
    EXPECT_EQ(controls->timeElapsedLabel()->text(), c.elapsed);
    EXPECT_EQ(controls->timeRemainingLabel()->text(), c.remaining);
  }

  // A live stream reports no length: the playback timer shows "-0:00".
  controls->setTimeRemainingDecrements(true);
  playNetworkClip();
  stream()->setDuration(nan);
  // After 65.5 s only whole seconds are shown, so the elapsed label reads "1:05".
  driver.advance(65.5);
  EXPECT_EQ(controls->timeElapsedLabel()->text(), "1:05");
  EXPECT_EQ(controls->timeRemainingLabel()->text(), "-0:00");
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, TapsShowAndHideTheBarsWhichHideThemselvesFiveSecondsLater) {
  makeBehaviourPlayer();
  ASSERT_TRUE(driver.tap(controls));
  // The fade takes 0.3 s: at 0.29 s the bars are not yet showing, and at 0.30 s they are.
  driver.advance(0.29);
  EXPECT_FALSE(controls->isShowing()) << "still fading in";
  driver.advance(0.01);
  EXPECT_TRUE(controls->isShowing());
  EXPECT_EQ(controls->bottomBar()->alpha(), 1);
  driver.advance(4.99);
  EXPECT_TRUE(controls->isShowing());
  // The hiding starts 5.0 s after the fade-in ended and takes its own 0.3 s fade, so the bars are
  // shown at 4.99 s and hidden at 5.3 s.
  driver.advance(0.01 + 0.3);
  EXPECT_FALSE(controls->isShowing()) << "hidden 5.0 s after the fade-in ended";
  EXPECT_EQ(controls->bottomBar()->alpha(), 0);

  // A tap on the shown bar itself hides it at once.
  showBars();
  ASSERT_TRUE(driver.tap(controls->timeElapsedLabel()));
  driver.advance(0.3);
  EXPECT_FALSE(controls->isShowing());

  // Style 3 has no bars and ignores taps.
  makeBehaviourPlayer(DRQMoviePlayerControlsStyleNone);
  // An unchanged pending timer count proves that a tap on the style with no bars schedules no
  // hiding.
  const auto timers = loop().pendingTimerCount();
  ASSERT_TRUE(driver.tap(controls));
  driver.advance(0.3);
  EXPECT_FALSE(controls->isShowing());
  EXPECT_EQ(loop().pendingTimerCount(), timers);
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, HeldControlsKeepTheBars) {
  makeBehaviourPlayer();
  playNetworkClip();
  stream()->setDuration(200);
  stream()->playthrough();
  driver.runUntilIdle();
  driver.advance(0.3);
  ASSERT_TRUE(controls->isShowing());

  // A finger held on play/pause keeps the bars; released outside, they hide 5.0 s later.
  auto button = controls->playPauseButton();
  auto touch = window->beginTouchAtPoint(button->convertPoint_toView({9, 11}, nullptr));
  ASSERT_TRUE(touch);
  // 8 s is longer than the 5.0 s delay, so a hiding that was still scheduled would already have
  // fired.
  driver.advance(8);
  EXPECT_TRUE(controls->isShowing());
  const auto timersBefore = loop().pendingTimerCount();
  // The touch moves 120 points up, off the button, then ends. One hiding timer is scheduled, and
  // no pause is sent.
  window->moveTouch(touch, button->convertPoint_toView({9, -120}, nullptr));
  window->endTouch(touch);
  EXPECT_EQ(loop().pendingTimerCount(), timersBefore + 1) << "one automatic hiding";
  EXPECT_EQ(callsOf("pause"), 0) << "released outside: no press";
  driver.advance(4.9);
  EXPECT_TRUE(controls->isShowing());
  // 4.9 s shows and 5.4 s hides, which covers the 5.0 s delay plus the 0.3 s fade.
  driver.advance(0.5);
  EXPECT_FALSE(controls->isShowing());

  // A finger on the slider cancels the hiding and pauses; released, the clip
  // seeks to the thumb and plays, and the bars hide 5.0 s later.
  showBars();
  auto slider = controls->durationSlider();
  // Touching the slider pauses the player and invalidates the duration timer, so the timer cannot
  // move the thumb while the finger is down.
  auto sliderTouch = window->beginTouchAtPoint(slider->convertPoint_toView({2, 17}, nullptr));
  ASSERT_TRUE(sliderTouch);
  driver.runUntilIdle();
  EXPECT_EQ(callsOf("pause"), 1);
  EXPECT_FALSE(controls->durationTimer()->isValid());
  driver.advance(8);
  EXPECT_TRUE(controls->isShowing());
  // With the slider's maximum at 200, a value of 75 gives 1:15 elapsed and -2:05 remaining.
  slider->setValue(75);
  slider->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_EQ(controls->timeElapsedLabel()->text(), "1:15") << "the labels follow the thumb";
  EXPECT_EQ(controls->timeRemainingLabel()->text(), "-2:05");
  // A cancelled touch sends no touch-up event, so the event is sent by hand. It makes the player
  // seek to 75 and play.
  window->cancelTouch(sliderTouch);
  slider->sendActionsForControlEvents(UIControlEventTouchUpInside);
  driver.runUntilIdle();
  EXPECT_EQ(player->calls().back(), "play");
  EXPECT_EQ(stream()->position(), 75);
  EXPECT_TRUE(controls->durationTimer()->isValid()) << "the playing notification restarts the timer";
  driver.advance(5.3);
  EXPECT_FALSE(controls->isShowing());
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, PlayerNotificationsDriveStateIndicatorBarsAndTimer) {
  makeBehaviourPlayer();
  auto indicator = controls->activityIndicator();
  showBars();

  // A network URL: bars hidden, spinner until the stream can play through.
  playNetworkClip();
  driver.advance(0.3);
  EXPECT_FALSE(controls->isShowing());
  EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateLoading);
  EXPECT_TRUE(indicator->isAnimating());
  ASSERT_TRUE(controls->durationTimer());
  EXPECT_TRUE(controls->durationTimer()->isValid()) << "playing starts the timer";
  EXPECT_FALSE(controls->playPauseButton()->isSelected()) << "playing: the pause image";
  stream()->setDuration(200);
  // Once the stream can play through, the controls become ready, the spinner stops, the slider's
  // maximum takes the 200 s duration and the bars come back.
  stream()->playthrough();
  driver.runUntilIdle();
  EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateReady);
  EXPECT_FALSE(indicator->isAnimating());
  EXPECT_EQ(controls->durationSlider()->maximumValue(), 200);
  driver.advance(0.3);
  EXPECT_TRUE(controls->isShowing());

  // Another "playing" keeps one timer.
  auto firstTimer = controls->durationTimer();
  // A repeated playing notification invalidates the old timer and makes a new one, so only one
  // timer ever runs.
  NSNotificationCenter::defaultCenter().postNotificationName(MPMoviePlayerPlaybackStateDidChangeNotification, player);
  EXPECT_FALSE(firstTimer->isValid());
  EXPECT_TRUE(controls->durationTimer()->isValid());

  // Pausing while the spinner runs: idle, spinner left as it is, timer stopped.
  playNetworkClip("http://127.0.0.1/second.mp4");
  driver.advance(0.3);
  ASSERT_TRUE(indicator->isAnimating());
  // Pausing while loading makes the controls idle and stops the timer, but leaves the spinner
  // running.
  player->pause();
  driver.runUntilIdle();
  EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateIdle);
  EXPECT_TRUE(indicator->isAnimating());
  EXPECT_TRUE(controls->playPauseButton()->isSelected());
  EXPECT_FALSE(controls->durationTimer()->isValid());

  // A file URL is ready at once and shows the bars when it plays, from the
  // initial playback time.
  player->setInitialPlaybackTime(30);
  player->setContentURL(NSURL::fileURLWithPath("/tmp/local-clip.mp4"));
  EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateReady);
  EXPECT_FALSE(indicator->isAnimating());
  driver.runUntilIdle();
  EXPECT_EQ(stream()->position(), 30);
  EXPECT_EQ(player->initialPlaybackTime(), 0);
  driver.advance(0.3);
  EXPECT_TRUE(controls->isShowing());

  // The end: position 0, bars hidden, idle, the host told once.
  stream()->setDuration(200);
  driver.advance(40);
  // At the end the player is moved back to 0, so the labels read 0:00 and -3:20. The timer stops,
  // the button shows play, the state is idle, the bars hide and the host is told once.
  stream()->end();
  driver.runUntilIdle();
  EXPECT_EQ(player->calls().back(), "currentPlaybackTime 0");
  EXPECT_EQ(player->currentPlaybackTime(), 0);
  EXPECT_EQ(controls->timeElapsedLabel()->text(), "0:00");
  EXPECT_EQ(controls->timeRemainingLabel()->text(), "-3:20");
  EXPECT_FALSE(controls->durationTimer()->isValid());
  EXPECT_TRUE(controls->playPauseButton()->isSelected());
  EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateIdle);
  driver.advance(0.3);
  EXPECT_FALSE(controls->isShowing());
  EXPECT_EQ(countingHost->timedOut, 1);
}

// Channels switched quickly: a stream that can play through before the bars
// have faded out (or the next URL that comes meanwhile) ends with its picture
// and no spinner; a stream slower than the fade still shows it until ready.
TEST_F(DRQMoviePlayerControlsBehaviourTest, AStreamReadyWhileTheBarsFadeLeavesNoSpinner) {
  struct Case {
    const char* name;
    double readyAfter;  // seconds after the URL was set that the stream can play through
    int urlsInARow;
  };
  // Each delay is measured from the last URL that was set. 0.1 s falls inside the 0.3 s fade and
  // 0.5 s falls after it. The switch counts cover one, two and three URLs in a row.
  const Case cases[] = {
      {"ready within the fade", 0.1, 1},
      {"ready after the fade", 0.5, 1},
      {"two switches, the last ready within the fade", 0.1, 2},
      {"three switches, the last ready after the fade", 0.5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tearing down and setting up again gives each case a fresh fixture, clock and backend.
    TearDown();
    SetUp();
    makeBehaviourPlayer(DRQMoviePlayerControlsStyleDefault, true);
    auto indicator = controls->activityIndicator();
    playNetworkClip("http://127.0.0.1/live/first.m3u8");
    stream()->playthrough();
    driver.runUntilIdle();
    driver.advance(0.3);
    ASSERT_TRUE(controls->isShowing());
    for (int i = 0; i < c.urlsInARow; ++i) {
      // Each switch stops the player and sets a new live URL 0.1 s after the previous one.
      player->stop();
      playNetworkClip("http://127.0.0.1/live/channel" + std::to_string(i) + ".m3u8");
      driver.advance(0.1);
    }
    // This advance brings the total time since the last URL to readyAfter.
    driver.advance(c.readyAfter - 0.1);
    // Only a stream that becomes ready after the fade must still show the spinner at that point.
    if (c.readyAfter > 0.3) {
      EXPECT_TRUE(indicator->isAnimating()) << "loading until ready";
    }
    stream()->playthrough();
    driver.runUntilIdle();
    // Whatever the timing, 5.5 s later the controls are ready and no spinner runs.
    driver.advance(5.5);
    EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateReady);
    EXPECT_FALSE(indicator->isAnimating());
  }
}

// A stream that fails is no longer loading: the spinner stops and the
// controls say so, until the player plays again or gets another URL.
TEST_F(DRQMoviePlayerControlsBehaviourTest, AFailedStreamStopsTheSpinnerAndSaysSo) {
  makeBehaviourPlayer();
  auto indicator = controls->activityIndicator();
  EXPECT_FALSE(driver.findViewWithText("播放失败")) << "nothing failed yet";
  playNetworkClip("http://127.0.0.1/missing.mp4");
  ASSERT_TRUE(indicator->isAnimating());
  // A failure stops the spinner and shows "播放失败" inside the controls. It also tells the host, and
  // the message stays for at least 10 s.
  stream()->fail("Not Found");
  driver.runUntilIdle();
  EXPECT_FALSE(indicator->isAnimating());
  auto message = driver.findViewWithText("播放失败");
  ASSERT_TRUE(message) << "the failure shows";
  EXPECT_TRUE(driver.isShowing(message));
  EXPECT_TRUE(
      CGRectContainsPoint(controls->bounds(), {CGRectGetMidX(message->frame()), CGRectGetMidY(message->frame())}));
  EXPECT_EQ(countingHost->timedOut, 1);
  driver.advance(10);
  EXPECT_TRUE(driver.findViewWithText("播放失败")) << "the message stays";

  // Playing again (the play button) takes the message away.
  player->play();
  driver.runUntilIdle();
  EXPECT_FALSE(driver.findViewWithText("播放失败"));
  stream()->fail("Not Found");
  driver.runUntilIdle();
  ASSERT_TRUE(driver.findViewWithText("播放失败"));

  // Another URL: the message goes and the spinner runs again.
  playNetworkClip("http://127.0.0.1/other.mp4");
  driver.advance(0.3);
  EXPECT_FALSE(driver.findViewWithText("播放失败"));
  EXPECT_TRUE(indicator->isAnimating());

  // A clip that ends normally says nothing.
  stream()->playthrough();
  stream()->end();
  driver.runUntilIdle();
  EXPECT_FALSE(driver.findViewWithText("播放失败"));
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, AnotherPlayersNotificationsChangeNothing) {
  makeBehaviourPlayer();
  playNetworkClip();
  stream()->setDuration(200);
  stream()->playthrough();
  driver.runUntilIdle();
  driver.advance(0.3);
  ASSERT_TRUE(controls->isShowing());
  const auto timer = controls->durationTimer();

  // A popup clip plays beside it, loads, and ends.
  auto otherHost = std::make_shared<ControlsBehaviourHost>();
  otherHost->view = std::make_shared<UIView>(CGRect{0, 300, 320, 180});
  window->addSubview(otherHost->view);
  auto other = std::make_shared<DRQMoviePlayer>(CGRect{0, 0, 320, 180});
  other->setDelegate(otherHost);
  otherHost->player = other;
  auto otherControls = DRQMoviePlayerControls::initWithMoviePlayer_live_style(other, false, 2);
  other->setControls(otherControls);
  otherHost->view->addSubview(other->view());
  other->setContentURL(NSURL::URLWithString("http://127.0.0.1/other.mp4"));
  driver.runUntilIdle();
  auto otherStream = stream();
  otherStream->playable();
  driver.runUntilIdle();
  other->pause();
  driver.runUntilIdle();
  otherStream->end();
  driver.runUntilIdle();
  driver.advance(0.3);

  // Only the second player's host hears its end, and only its controls go idle. The first controls
  // keep their ready state, bars, timer and pause image.
  EXPECT_EQ(otherHost->timedOut, 1);
  EXPECT_EQ(otherControls->state(), DRQMoviePlayerControlsStateIdle);
  EXPECT_EQ(countingHost->timedOut, 0);
  EXPECT_EQ(controls->state(), DRQMoviePlayerControlsStateReady);
  EXPECT_TRUE(controls->isShowing());
  EXPECT_EQ(controls->durationTimer(), timer);
  EXPECT_TRUE(timer->isValid());
  EXPECT_FALSE(controls->playPauseButton()->isSelected());
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, SeekButtonsToggleTheirRateAndTheHiding) {
  enum Press { Forward, Backward };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    double rate;
    bool forwardSelected, backwardSelected, hides;
  };
  // The first forward press sets rate 3.0. A second press on the same button returns to 1.0 and
  // clears the selection. Pressing backward while forward runs switches to −3.0 with only backward
  // selected. The bars hide after 5.3 s only once the rate is back to 1.0.
  const Case cases[] = {
      {"forward once", {Forward}, 3.0, true, false, false},
      {"forward twice", {Forward, Forward}, 1.0, false, false, true},
      {"backward while forward runs", {Forward, Backward}, -3.0, false, true, false},
      {"backward twice", {Backward, Backward}, 1.0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Full-screen style on a 568×320 frame, so the seek buttons can be reached by a tap.
    makeBehaviourPlayer(DRQMoviePlayerControlsStyleFullscreen);
    player->setFrame({0, 0, 568, 320});
    window->layoutIfNeeded();
    playNetworkClip();
    showBars();
    for (Press press : c.presses) {
      ASSERT_TRUE(driver.tap(press == Forward ? controls->seekForwardButton() : controls->seekBackwardButton()));
    }
    EXPECT_EQ(player->currentPlaybackRate(), c.rate);
    EXPECT_EQ(stream()->rate(), c.rate);
    EXPECT_EQ(controls->seekForwardButton()->isSelected(), c.forwardSelected);
    EXPECT_EQ(controls->seekBackwardButton()->isSelected(), c.backwardSelected);
    driver.advance(5.3);
    EXPECT_EQ(controls->isShowing(), !c.hides);
  }
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, FullScreenPressResetsTheSeekRateFirst) {
  makeBehaviourPlayer();
  playNetworkClip();
  player->setCurrentPlaybackRate(3.0);
  showBars();
  double rateAtEntry = 0;
  // The observer reads the rate while the will-enter-full-screen notification is being posted.
  // This proves the rate returned to 1.0 before that notification.
  auto watch = NSNotificationCenter::defaultCenter().addObserverForName(
      MPMoviePlayerWillEnterFullscreenNotification,
      [&](const NSNotification&) { rateAtEntry = player->currentPlaybackRate(); });
  ASSERT_TRUE(driver.tap(controls->fullscreenButton()));
  EXPECT_EQ(rateAtEntry, 1.0);
  EXPECT_TRUE(player->isFullscreen());
  driver.advance(2);
  // In full screen the style reads as the default, yet the scale button of the full-screen layout
  // exists.
  EXPECT_EQ(controls->style(), DRQMoviePlayerControlsStyleDefault);
  ASSERT_TRUE(controls->scaleButton()) << "the full-screen layout";
  EXPECT_TRUE(controls->isShowing());

  // Scale toggles aspect fill and fit.
  ASSERT_TRUE(driver.tap(controls->scaleButton()));
  EXPECT_EQ(player->scalingMode(), MPMovieScalingModeAspectFill);
  ASSERT_TRUE(driver.tap(controls->scaleButton()));
  EXPECT_EQ(player->scalingMode(), MPMovieScalingModeAspectFit);

  // "完成" leaves full screen and goes back to the embedded layout.
  ASSERT_TRUE(driver.tapText("完成"));
  driver.advance(2);
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_FALSE(controls->scaleButton() && controls->scaleButton()->superview() &&
               controls->scaleButton()->superview()->superview());
  EXPECT_EQ(player->view()->superview(), host->view);
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, LiveModeLeavesSliderAndSeekInert) {
  makeBehaviourPlayer(DRQMoviePlayerControlsStyleFullscreen, true);
  player->setFrame({0, 0, 568, 320});
  window->layoutIfNeeded();
  playNetworkClip();
  showBars();
  const auto before = player->calls().size();

  // In live mode, dragging the slider and tapping either seek button add no player calls and
  // select nothing, and the duration timer keeps running.
  ASSERT_TRUE(driver.drag(controls->durationSlider(), {60, 0}));
  ASSERT_TRUE(driver.tap(controls->seekForwardButton()));
  ASSERT_TRUE(driver.tap(controls->seekBackwardButton()));
  driver.runUntilIdle();
  EXPECT_EQ(player->calls().size(), before) << "no pause, seek or rate";
  EXPECT_FALSE(controls->seekForwardButton()->isSelected());
  EXPECT_FALSE(controls->seekBackwardButton()->isSelected());
  EXPECT_TRUE(controls->durationTimer()->isValid());

  // The play/pause button still works in live mode, pausing and then playing again.
  ASSERT_TRUE(driver.tap(controls->playPauseButton()));
  driver.runUntilIdle();
  EXPECT_EQ(player->calls().back(), "pause");
  EXPECT_TRUE(controls->playPauseButton()->isSelected());
  ASSERT_TRUE(driver.tap(controls->playPauseButton()));
  driver.runUntilIdle();
  EXPECT_EQ(player->calls().back(), "play");

  ASSERT_TRUE(driver.tapText("完成"));
  driver.advance(2);
  EXPECT_TRUE(player->isFullscreen()) << "full screen still answers in live mode";
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, RoutePickerKeepsTheBarsUntilItCloses) {
  for (auto idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad}) {
    SCOPED_TRACE(idiom == UIUserInterfaceIdiomPad ? "tablet" : "phone");
    ASSERT_NO_FATAL_FAILURE(openRoutePicker(idiom));
    if (idiom == UIUserInterfaceIdiomPad) {
      // On a tablet, the number of window subviews the controls counted is one fewer than the
      // window's sublayers, because the count was taken before the popover was added.
      EXPECT_EQ(controls->windowSubviews(), window->layer()->sublayers().size() - 1)
          << "counted before the popover came";
    }
    // 12 s is far beyond the 5.0 s delay, and the bars stay while the picker is open.
    driver.advance(12);
    EXPECT_TRUE(controls->isShowing()) << "the bars stay while the picker is open";
    ASSERT_TRUE(driver.answerActionSheetWithButtonTitle("Apple TV"));
    // The hiding is counted from the moment the picker closes: shown at 4.9 s, hidden at 5.4 s.
    driver.advance(4.9);
    EXPECT_TRUE(controls->isShowing());
    driver.advance(0.5);
    EXPECT_FALSE(controls->isShowing()) << "hidden 5.0 s after the picker closed";
  }
}

TEST_F(DRQMoviePlayerControlsBehaviourTest, ControlsGoneWhileThePickerIsOpenStopWatching) {
  for (auto idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad}) {
    SCOPED_TRACE(idiom == UIUserInterfaceIdiomPad ? "tablet" : "phone");
    ASSERT_NO_FATAL_FAILURE(openRoutePicker(idiom));
    // The weak pointer checks that nothing the picker holds keeps the controls alive once the
    // player is gone.
    std::weak_ptr<DRQMoviePlayerControls> gone = controls;
    player->view()->removeFromSuperview();
    player.reset();
    controls.reset();
    driver.runUntilIdle();
    ASSERT_TRUE(gone.expired()) << "nothing the picker holds keeps the controls";
    // Answering the picker after the controls are gone still sets the route. After 6 s, when a
    // hiding timer would have run, no sheet remains.
    ASSERT_TRUE(driver.answerActionSheetWithButtonTitle("Apple TV"));
    driver.advance(6);
    EXPECT_FALSE(driver.visibleActionSheet());
    EXPECT_EQ(MPVolumeView::currentRoute(), "Apple TV");
  }
}

}  // namespace
