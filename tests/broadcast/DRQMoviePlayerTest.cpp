/*
 * Tests the movie player through the MoviePlayerTest fixture. It covers the rule that controls
 * come before a content URL, controls tracking the movie's frame, animated and immediate
 * full-screen transitions, the rotation and sizing of the full-screen backdrop, and the app-size
 * helper with its cached system version. The fixture adds three helpers: a one-line state summary,
 * a recorder that writes the four full-screen notifications into the host's journal beside the
 * host's own calls, and a probe of whether the backdrop follows status-bar orientation. Timed
 * steps run by advancing the fixture's run loop, so the assertions fall just before and just after
 * each 0.3 s animation.
 */
#include <cmath>

#include "broadcast/UIApplication+PXAppDimensions.h"
#include "broadcast/MoviePlayerTest.h"
#include "foundation/NSException.h"
#include "foundation/NSURL.h"
#include "media/ScriptedMediaBackend.h"

namespace {

// Tests compare whole state lines and journals, so a failure shows every field at once.
class DRQMoviePlayerTest : public MoviePlayerTest {
 protected:
  // Where things stand, in one line.
  std::string fullscreenState() const {
    auto application = UIApplication::sharedApplication();
    auto backdrop = player->movieBackgroundView();
    auto movie = player->view();
    // The movie's superview tells the two modes apart: the host view when embedded, the backdrop
    // in full screen.
    std::string movieWhere = movie->superview() == host->view ? "host"
                             : movie->superview() == backdrop ? "backdrop"
                                                              : "elsewhere";
    // snprintf truncates anything past 199 characters, which is enough for the longest state line.
    char text[200];
    // The bool is printed with %d as 0 or 1, and alphas with one decimal, matching the expected
    // strings such as "backdrop on window 1.0".
    std::snprintf(text, sizeof text, "fullscreen %d, backdrop %s %.1f, movie in %s %.1f, status bar %s",
                  player->isFullscreen(), backdrop->superview() == window ? "on window" : "detached", backdrop->alpha(),
                  movieWhere.c_str(), movie->alpha(), application->isStatusBarHidden() ? "hidden" : "shown");
    return text;
  }

  // The four full-screen notifications and the host's calls, in order.
  void recordFullscreen() {
    // Each subscription is stored in observers. FullScreenRequestsEndConsistent clears observers
    // between cases, so each case starts with a fresh set of subscriptions.
    for (const char* name : {MPMoviePlayerWillEnterFullscreenNotification, MPMoviePlayerDidEnterFullscreenNotification,
                             MPMoviePlayerWillExitFullscreenNotification, MPMoviePlayerDidExitFullscreenNotification}) {
      observers.push_back(
          NSNotificationCenter::defaultCenter().addObserverForName(name, [this, name](const NSNotification& note) {
            // Strips the "MPMoviePlayer" prefix, so the will-enter notification is journalled as
            // "WillEnterFullscreenNotification". The expected journals never carry " with object",
            // so the tests expect these notifications to have no object.
            host->journal.push_back(std::string(name).substr(std::string("MPMoviePlayer").size()) +
                                    (note.object() ? " with object" : ""));
          }));
    }
  }

  // Whether the player follows the status bar (turning it to upside down).
  bool followsOrientation() {
    auto application = UIApplication::sharedApplication();
    // Compares the backdrop transform before and after an upside-down status bar. An unchanged
    // transform means the player ignores orientation changes.
    const auto before = player->movieBackgroundView()->transform();
    application->setStatusBarOrientation(UIInterfaceOrientationPortraitUpsideDown);
    const bool turned = !(player->movieBackgroundView()->transform() == before);
    application->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    // Restores portrait, then waits 1 s so any animated turn back finishes before the next check.
    loop().advance(1);
    return turned;
  }

  std::vector<Subscription> observers;
};

TEST_F(DRQMoviePlayerTest, ContentURLNeedsControlsThenAnnouncesAndPlays) {
  std::vector<std::string> heard;
  auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
      DRQMoviePlayerContentURLDidChangeNotification, [&](const NSNotification& note) {
        auto sender = note.objectAs<DRQMoviePlayer>();
        heard.push_back(sender ? "announced after " + sender->calls().back() : "announced without sender");
      });

  // Built with no controls, so setContentURL must throw before it stores the URL or posts the
  // notification.
  auto bare = std::make_shared<DRQMoviePlayer>(CGRect{0, 0, 320, 180});
  try {
    bare->setContentURL(NSURL::URLWithString("http://tv.example/1.m3u8"));
    ADD_FAILURE() << "no exception";
  } catch (const NSException& exception) {
    EXPECT_EQ(exception.name(), "DRQMoviePlayer Exception");
    EXPECT_EQ(exception.reason(), "Set contentURL after setting controls.");
    EXPECT_TRUE(exception.userInfo().empty());
  }
  EXPECT_TRUE(heard.empty());
  // The only call logged is the control style set during construction, which shows that the failed
  // setContentURL left no trace.
  EXPECT_EQ(bare->calls(), (std::vector<std::string>{"controlStyle 0"}));
  EXPECT_FALSE(bare->contentURL());

  makePlayer();
  auto media = ScriptedMediaBackend::shared();
  // Setting the same URL twice still announces and plays each time. Each round opens a new stream,
  // yet only one stream stays open afterwards.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    player->setContentURL(NSURL::URLWithString("http://tv.example/1.m3u8"));
    // The notification fires after the contentURL call is logged and before play, because
    // sender->calls().back() is still the contentURL entry at that moment.
    EXPECT_EQ(heard.back(), "announced after contentURL http://tv.example/1.m3u8");
    EXPECT_EQ(player->calls().back(), "play");
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
    EXPECT_EQ(media->streams().size(), static_cast<std::size_t>(round)) << "the same URL is opened again";
  }
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(media->openStreams().size(), 1u);
}

TEST_F(DRQMoviePlayerTest, SetControlsAndSetFrameKeepTheControlsOverTheMovie) {
  makePlayer();
  EXPECT_EQ(controls->superview(), player->view());
  EXPECT_EQ(controls->frame(), (CGRect{0, 0, 320, 180}));
  // Moving the movie view resizes the controls to its bounds: origin 0 and the movie's own size.
  player->setFrame({20, 20, 568, 320});
  EXPECT_EQ(player->view()->frame(), (CGRect{20, 20, 568, 320}));
  EXPECT_EQ(controls->frame(), (CGRect{0, 0, 568, 320}));
  controls->setFrame({5, 5, 10, 10});
  // Passing the controls the player already holds is ignored, so the frame set by hand survives.
  player->setControls(controls);
  EXPECT_EQ(controls->frame(), (CGRect{5, 5, 10, 10})) << "the same controls again change nothing";
  EXPECT_EQ(player->view()->backgroundColor()->description(), UIColor::blackColor()->description());
  EXPECT_EQ(player->controlStyle(), MPMovieControlStyleNone);
}

TEST_F(DRQMoviePlayerTest, EnteringAndLeavingFullScreenAnimated) {
  makePlayer();
  recordFullscreen();
  // Entering full screen happens in three stages. At once, the backdrop is added at window size.
  // At 0.3 s the movie moves into the turned backdrop. At 0.6 s the status bar hides and DidEnter
  // is posted.
  player->setFullscreen_animated(true, true);
  EXPECT_EQ(fullscreenState(), "fullscreen 1, backdrop on window 1.0, movie in host 1.0, status bar shown");
  EXPECT_EQ(player->movieBackgroundView()->frame(), window->bounds()) << "first sized to the window";
  loop().advance(0.29);
  EXPECT_EQ(fullscreenState(), "fullscreen 1, backdrop on window 1.0, movie in host 1.0, status bar shown");
  loop().advance(0.02);
  EXPECT_EQ(fullscreenState(), "fullscreen 1, backdrop on window 1.0, movie in backdrop 1.0, status bar shown");
  // The turned backdrop frame reaches 20 points past each edge of a 320 × 568 area (−20 + 360 =
  // 340, −20 + 608 = 588).
  expectRectNear(player->movieBackgroundView()->frame(), {-20, -20, 360, 608});
  EXPECT_EQ(player->view()->frame(), (CGRect{20, 20, 568, 320}));
  EXPECT_EQ(controls->frame(), (CGRect{0, 0, 568, 320}));
  loop().advance(0.3);
  EXPECT_EQ(fullscreenState(), "fullscreen 1, backdrop on window 1.0, movie in backdrop 1.0, status bar hidden");
  EXPECT_EQ(host->journal,
            (std::vector<std::string>{"WillEnterFullscreenNotification", "DidEnterFullscreenNotification"}));
  EXPECT_TRUE(followsOrientation());

  host->journal.clear();
  // Leaving full screen happens in three stages. At once, the movie fades to 0 inside the
  // backdrop. By 0.31 s it is back in the host at its embedded frame, with the backdrop faded. 0.3
  // s later the backdrop is detached and DidExit follows the host's moviePlayerWillMoveFromWindow.
  player->setFullscreen_animated(false, true);
  EXPECT_EQ(fullscreenState(), "fullscreen 0, backdrop on window 1.0, movie in backdrop 0.0, status bar shown");
  loop().advance(0.31);
  EXPECT_EQ(fullscreenState(), "fullscreen 0, backdrop on window 0.0, movie in host 1.0, status bar shown");
  EXPECT_EQ(player->view()->frame(), host->embeddedFrame);
  loop().advance(0.3);
  EXPECT_EQ(fullscreenState(), "fullscreen 0, backdrop detached 0.0, movie in host 1.0, status bar shown");
  EXPECT_EQ(host->journal, (std::vector<std::string>{"WillExitFullscreenNotification", "moviePlayerWillMoveFromWindow",
                                                     "DidExitFullscreenNotification"}));
  EXPECT_FALSE(followsOrientation());
}

TEST_F(DRQMoviePlayerTest, FullScreenRequestsEndConsistent) {
  // Each case is a sequence of full-screen requests. In every case the run loop is then drained
  // and run 2 s, and the resulting state, journal and orientation tracking must all agree.
  struct Case {
    const char* name;
    std::vector<std::pair<bool, double>> requests;  // (full screen, seconds to run after it)
    std::string finalState;
    std::vector<std::string> journal;
    bool follows;
  };
  const std::string in = "fullscreen 1, backdrop on window 1.0, movie in backdrop 1.0, status bar hidden";
  const std::string out = "fullscreen 0, backdrop detached 0.0, movie in host 1.0, status bar shown";
  // The 0.35 s cases interrupt a transition after the movie's 0.3 s move but before its 0.6 s
  // completion, so no Did notification for it appears. The 0.1 s case interrupts before that move.
  const Case cases[] = {
      {"not animated", {{true, 0}}, in, {"WillEnterFullscreenNotification", "DidEnterFullscreenNotification"}, true},
      {"yes twice",
       {{true, 1}, {true, 1}},
       in,
       {"WillEnterFullscreenNotification", "DidEnterFullscreenNotification"},
       true},
      {"no while entering",
       {{true, 0.35}, {false, 1}},
       out,
       {"WillEnterFullscreenNotification", "WillExitFullscreenNotification", "moviePlayerWillMoveFromWindow",
        "DidExitFullscreenNotification"},
       false},
      {"no before the backdrop shows",
       {{true, 0.1}, {false, 1}},
       out,
       {"WillEnterFullscreenNotification", "WillExitFullscreenNotification", "moviePlayerWillMoveFromWindow",
        "DidExitFullscreenNotification"},
       false},
      {"yes while leaving",
       {{true, 1}, {false, 0.35}, {true, 1}},
       in,
       {"WillEnterFullscreenNotification", "DidEnterFullscreenNotification", "WillExitFullscreenNotification",
        "moviePlayerWillMoveFromWindow", "WillEnterFullscreenNotification", "DidEnterFullscreenNotification"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observers.clear();
    host->journal.clear();
    makePlayer();
    recordFullscreen();
    // Only the case named "not animated" requests immediate transitions.
    const bool animated = std::string(c.name) != "not animated";
    for (const auto& [fullscreen, seconds] : c.requests) {
      player->setFullscreen_animated(fullscreen, animated);
      if (seconds > 0) loop().advance(seconds);
    }
    loop().runUntilIdle();
    loop().advance(2);
    EXPECT_EQ(fullscreenState(), c.finalState);
    EXPECT_EQ(host->journal, c.journal);
    EXPECT_EQ(followsOrientation(), c.follows);
    // Returns to windowed mode and shows the status bar again, so the next case starts from the
    // same state.
    player->setFullscreen(false);
    loop().advance(2);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
  }
}

TEST_F(DRQMoviePlayerTest, APlayerThatGoesInFullScreenLeavesNoBackdropOrHiddenStatusBar) {
  makePlayer();
  player->setFullscreen(true);
  loop().runUntilIdle();
  auto backdrop = player->movieBackgroundView();
  ASSERT_EQ(backdrop->superview(), window);
  ASSERT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
  // Detaches the view and drops the test's references to controls and player. The backdrop and
  // status bar must be restored by the player's teardown, not by a request to leave full screen.
  player->view()->removeFromSuperview();
  controls.reset();
  player.reset();
  EXPECT_FALSE(backdrop->superview());
  EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
}

TEST_F(DRQMoviePlayerTest, RotationTurnsAndSizesTheBackdrop) {
  struct Case {
    long orientation;
    // With s = 20 the backdrop loses 20 points on one side, and which side depends on the
    // orientation. For orientation 1, y starts at 0 and the height is 588. For orientation 4, x
    // starts at 0 and the width is 340. The movie's shorter side loses 20, so 320 × 568 becomes
    // 320 × 548 or 568 × 300.
    double statusBar;  // s: 20 below system 7 with the status bar showing
    double angle;
    CGRect backdrop;
    CGRect movie;
  };
  const double pi = M_PI;
  const Case cases[] = {
      {1, 0, 0, {-20, -20, 360, 608}, {20, 20, 320, 568}},
      {2, 0, pi, {-20, -20, 360, 608}, {20, 20, 320, 568}},
      {3, 0, pi / 2, {-20, -20, 360, 608}, {20, 20, 568, 320}},
      {4, 0, -pi / 2, {-20, -20, 360, 608}, {20, 20, 568, 320}},
      {7, 0, 0, {-20, -20, 360, 608}, {20, 20, 320, 568}},
      {1, 20, 0, {-20, 0, 360, 588}, {20, 20, 320, 548}},
      {2, 20, pi, {-20, -20, 360, 588}, {20, 20, 320, 548}},
      {3, 20, pi / 2, {-20, -20, 340, 608}, {20, 20, 568, 300}},
      {4, 20, -pi / 2, {0, -20, 340, 608}, {20, 20, 568, 300}},
      {7, 20, 0, {-20, 0, 360, 588}, {20, 20, 320, 548}},
  };
  // Set to 6.1 so the status bar height counts. The test makes no reset, so this value holds only
  // if nothing has cached a version first.
  UIDevice::currentDevice()->setSystemVersion("6.1");
  makePlayer();
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation) + ", s " + std::to_string(c.statusBar));
    UIApplication::sharedApplication()->setStatusBarHidden(c.statusBar == 0);
    EXPECT_EQ(player->statusBarHeightInOrientation(c.orientation), c.statusBar);
    bool completed = false;
    player->rotateMoviePlayerForOrientation_animated_completion(c.orientation, false, [&] { completed = true; });
    EXPECT_TRUE(completed) << "without animation the completion runs at once";
    const auto t = player->movieBackgroundView()->transform();
    // For a pure rotation, the transform's a and b are the cosine and sine of the angle.
    EXPECT_NEAR(t.a, std::cos(c.angle), 1e-9);
    EXPECT_NEAR(t.b, std::sin(c.angle), 1e-9);
    expectRectNear(player->movieBackgroundView()->frame(), c.backdrop);
    EXPECT_EQ(player->view()->frame(), c.movie);
    // The controls keep tracking the movie's new size after each turn.
    EXPECT_EQ(controls->frame(), (CGRect{0, 0, c.movie.size.width, c.movie.size.height}));
  }

  bool completed = false;
  // Orientation 3 is already the current one after the loop. The test checks only the completion's
  // timing, which falls between 0.29 and 0.31 s.
  player->rotateMoviePlayerForOrientation_animated_completion(3, true, [&] { completed = true; });
  loop().advance(0.29);
  EXPECT_FALSE(completed);
  loop().advance(0.02);
  EXPECT_TRUE(completed) << "an animated turn completes after 0.3 s";
}

TEST_F(DRQMoviePlayerTest, SizeInOrientationAndTheCachedSystemVersion) {
  struct Case {
    const char* version;
    bool statusBarHidden;
    long orientation;
    CGSize size;
  };
  // On 7.0 the status bar never shrinks the size. On 6.1, a visible status bar takes 20 from the
  // height in portrait (548) and from the shorter side in landscape (300). Orientation 0 gives the
  // portrait size.
  const Case cases[] = {
      {"7.0", false, 1, {320, 568}}, {"7.0", false, 2, {320, 568}}, {"7.0", false, 3, {568, 320}},
      {"7.0", false, 4, {568, 320}}, {"7.0", false, 0, {320, 568}}, {"6.1", false, 1, {320, 548}},
      {"6.1", false, 3, {568, 300}}, {"6.1", true, 4, {568, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " orientation " + std::to_string(c.orientation));
    UIDevice_PXSystemVersion::resetForTesting();
    UIDevice::currentDevice()->setSystemVersion(c.version);
    UIApplication::sharedApplication()->setStatusBarHidden(c.statusBarHidden);
    const CGSize size = UIApplication_PXAppDimensions::sizeInOrientation(c.orientation);
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
  }

  UIDevice_PXSystemVersion::resetForTesting();
  UIDevice::currentDevice()->setSystemVersion("7.1.2");
  // "7.1.2" reads as 7.1. Later setSystemVersion calls are ignored until resetForTesting clears
  // the cache.
  EXPECT_FLOAT_EQ(UIDevice_PXSystemVersion::iOSVersion(), 7.1f);
  UIDevice::currentDevice()->setSystemVersion("6.1");
  EXPECT_FLOAT_EQ(UIDevice_PXSystemVersion::iOSVersion(), 7.1f) << "read once";
  // This test never calls makePlayer, so the fixture's player stays null.
  EXPECT_EQ(player, nullptr);
}

}  // namespace
