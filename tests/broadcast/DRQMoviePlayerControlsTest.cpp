/*
 * Tests the movie player controls view that makePlayer from the MoviePlayerTest fixture builds:
 * the frames of each style's views after layout, which views each style creates, style changes
 * that tear down and rebuild the bars, when a bar colour change repaints, and pixels of a rendered
 * window. Each test builds a player with a controls style and moves the fixture's run loop forward
 * by set times so that timed fades and timers finish. It then reads views through the controls'
 * accessors. The cached system version is reset before a new one is set, because the reader keeps
 * the first value it sees.
 */
#include <cstdlib>
#include <filesystem>

#include "broadcast/DRQAirplayView.h"
#include "broadcast/DRQButton.h"
#include "broadcast/DRQMoviePlayerControlsBar.h"
#include "broadcast/MoviePlayerTest.h"
#include "foundation/RunLoop.h"
#include "graphics/UIImage.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "uikit/UISlider.h"
#include "uikit/ViewRenderer.h"

namespace {

// Adds nothing to the shared fixture, so player, controls, window, host and the run loop all come
// from MoviePlayerTest.
class DRQMoviePlayerControlsTest : public MoviePlayerTest {};

TEST_F(DRQMoviePlayerControlsTest, LayoutOfTheEmbeddedAndFullScreenViews) {
  // Frames are in the view's superview coordinates. For example, the play/pause frame {10, 9, 18,
  // 22} sits inside the 40-high bottom bar, so 9 + 22 + 9 = 40 centres it vertically.
  struct Frame {
    const char* view;
    CGRect frame;
  };
  // A style and a system version give one layout. Only the views listed in frames are checked, so
  // a view a style never builds is simply left out.
  struct Case {
    const char* name;
    const char* version;
    int style;
    CGRect movie;
    std::vector<Frame> frames;
  };
  // The numbers show the spacing rules. In the embedded case the full-screen button ends 10 from
  // the right edge (282 + 28 = 310), and the indicator is centred in the movie ((320 − 40) / 2 =
  // 140, (180 − 40) / 2 = 70). In full screen, play/pause is centred at (568 − 18) / 2 = 275, and
  // the seek buttons sit 15 to either side of it (275 + 18 + 15 = 308, 275 − 15 − 36 = 224).
  const Case cases[] = {
      {"embedded, b = 40, W = 320",
       "7.0",
       DRQMoviePlayerControlsStyleDefault,
       {0, 0, 320, 180},
       {{"bottom bar", {0, 140, 320, 40}},
        {"play/pause", {10, 9, 18, 22}},
        {"full screen", {282, 6, 28, 28}},
        {"route", {247, 9, 30, 22}},
        {"elapsed", {33, 0, 40, 40}},
        {"remaining", {202, 0, 40, 40}},
        {"slider", {78, 3, 119, 34}},
        {"indicator", {140, 70, 40, 40}}}},
      {"full screen 568 × 320, b = 30",
       "6.1",
       DRQMoviePlayerControlsStyleFullscreen,
       {20, 20, 568, 320},
       {{"top bar", {0, 0, 568, 30}},
        {"bottom bar", {0, 290, 568, 30}},
        {"play/pause", {275, 4, 18, 22}},
        {"full screen", {20, 0, 34, 30}},
        {"route", {518, 4, 30, 22}},
        {"elapsed", {69, 0, 40, 30}},
        {"scale", {520, 1, 28, 28}},
        {"remaining", {465, 0, 40, 30}},
        {"seek forward", {308, 6, 36, 20}},
        {"seek backward", {224, 6, 36, 20}},
        {"slider", {114, -2, 346, 34}},
        {"indicator", {264, 140, 40, 40}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the cached version so that the version set next is the one layout reads.
    UIDevice_PXSystemVersion::resetForTesting();
    UIDevice::currentDevice()->setSystemVersion(c.version);
    makePlayer(c.style);
    player->setFrame(c.movie);
    // Forces layout now, so the frames read below are final and not waiting for a later pass.
    controls->layoutIfNeeded();
    // Accessors for views a style doesn't build return null. That is fine here, because only the
    // names listed in the case are looked up. A name missing from this map makes at() throw and
    // fails the case.
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"top bar", controls->topBar()},
        {"bottom bar", controls->bottomBar()},
        {"play/pause", controls->playPauseButton()},
        {"full screen", controls->fullscreenButton()},
        {"route", controls->airplayView()},
        {"elapsed", controls->timeElapsedLabel()},
        {"remaining", controls->timeRemainingLabel()},
        {"slider", controls->durationSlider()},
        {"scale", controls->scaleButton()},
        {"seek forward", controls->seekForwardButton()},
        {"seek backward", controls->seekBackwardButton()},
        {"indicator", controls->activityIndicator()},
    };
    for (const Frame& f : c.frames) {
      SCOPED_TRACE(f.view);
      // Stops the case on a null view instead of dereferencing it on the next line.
      ASSERT_TRUE(views.at(f.view));
      EXPECT_EQ(views.at(f.view)->frame(), f.frame);
    }
  }
}

// Covers the embedded, full-screen and none styles in turn, each with a fresh makePlayer.
TEST_F(DRQMoviePlayerControlsTest, EachLayoutBuildsItsOwnViews) {
  makePlayer(DRQMoviePlayerControlsStyleEmbedded);
  EXPECT_TRUE(controls->topBar()->subviews().empty()) << "the embedded top bar stays empty";
  EXPECT_EQ(controls->durationSlider()->superview(), controls->bottomBar());
  EXPECT_FALSE(controls->scaleButton());
  EXPECT_FALSE(controls->seekForwardButton());
  EXPECT_EQ(controls->fullscreenButton()->currentImage()->name(), std::optional<std::string>("movieFullscreen.png"));
  // The selected state stands for "not playing" and shows the play image, because no movie is
  // playing yet.
  EXPECT_TRUE(controls->playPauseButton()->isSelected()) << "not playing: the play image";
  EXPECT_EQ(controls->timeElapsedLabel()->text(), "0:00");
  // Both bars start fully transparent until showControls fades them in.
  EXPECT_EQ(controls->topBar()->alpha(), 0);
  EXPECT_EQ(controls->bottomBar()->alpha(), 0);
  EXPECT_EQ(controls->airplayView()->delegate(), controls);
  EXPECT_FALSE(controls->airplayView()->showsVolumeSlider());
  EXPECT_EQ(controls->subviews().back(), controls->activityIndicator()) << "the indicator lies above the bars";

  makePlayer(DRQMoviePlayerControlsStyleFullscreen);
  EXPECT_EQ(controls->durationSlider()->superview(), controls->topBar());
  EXPECT_EQ(controls->fullscreenButton()->currentTitle(), std::optional<std::string>("完成"));
  EXPECT_EQ(controls->seekForwardButton()->superview(), controls->bottomBar());
  EXPECT_EQ(controls->scaleButton()->superview(), controls->topBar());

  // The none style keeps only the activity indicator as a subview, so the frame comparison below
  // shows that layout leaves it where construction put it.
  makePlayer(DRQMoviePlayerControlsStyleNone);
  const CGRect initialIndicator = controls->activityIndicator()->frame();
  EXPECT_FALSE(controls->topBar());
  EXPECT_FALSE(controls->durationSlider());
  EXPECT_FALSE(controls->playPauseButton());
  EXPECT_EQ(controls->subviews().size(), 1u);
  controls->layoutIfNeeded();
  EXPECT_EQ(controls->activityIndicator()->frame(), initialIndicator) << "style 3 lays nothing out";
}

TEST_F(DRQMoviePlayerControlsTest, ChangingStyleRebuildsAndDefaultReadsTwoOnceShown) {
  // Uses the fixture's default style, whose bottom bar is kept so later steps can check it by
  // identity.
  makePlayer();
  auto embeddedBar = controls->bottomBar();
  controls->setStyle(DRQMoviePlayerControlsStyleDefault);
  EXPECT_EQ(controls->bottomBar(), embeddedBar) << "the same style does nothing";

  controls->setStyle(DRQMoviePlayerControlsStyleFullscreen);
  EXPECT_EQ(controls->style(), DRQMoviePlayerControlsStyleFullscreen);
  EXPECT_FALSE(embeddedBar->superview()) << "the old bars are gone";
  ASSERT_TRUE(controls->scaleButton());
  EXPECT_EQ(controls->durationSlider()->superview(), controls->topBar());
  // The duration timer starts between 0.19 and 0.21 s after the style change, so the two advances
  // bracket that moment.
  loop().advance(0.19);
  EXPECT_FALSE(controls->durationTimer());
  loop().advance(0.02);
  ASSERT_TRUE(controls->durationTimer());
  EXPECT_TRUE(controls->durationTimer()->isValid());
  EXPECT_EQ(controls->style(), DRQMoviePlayerControlsStyleFullscreen) << "not yet shown";
  // After a further 0.3 s the controls are showing. The style now reads Default, but the
  // full-screen views built earlier stay in place.
  loop().advance(0.3);
  EXPECT_TRUE(controls->isShowing());
  EXPECT_EQ(controls->style(), DRQMoviePlayerControlsStyleDefault);
  EXPECT_EQ(controls->topBar()->alpha(), 1) << "shown in the full-screen layout it was built for";
  EXPECT_EQ(controls->bottomBar()->alpha(), 1);

  // Shown bars first fade out; then style 3 builds nothing and reads 2 again.
  auto timer = controls->durationTimer();
  // Keeps the old timer, so the test can later check that it is invalidated.
  controls->setStyle(DRQMoviePlayerControlsStyleNone);
  EXPECT_TRUE(controls->scaleButton()) << "still fading out";
  // A 0.31 s advance covers the fade-out. Only then are the timer invalidated and the bars
  // removed.
  loop().advance(0.31);
  EXPECT_FALSE(timer->isValid());
  EXPECT_FALSE(controls->bottomBar()->superview());
  EXPECT_EQ(controls->style(), DRQMoviePlayerControlsStyleDefault);
  EXPECT_FALSE(controls->isShowing());
}

TEST_F(DRQMoviePlayerControlsTest, BarColourRepaintsBothBarsOnlyWhenItChanges) {
  makePlayer(DRQMoviePlayerControlsStyleFullscreen);
  auto top = controls->topBar();
  auto bottom = controls->bottomBar();
  const auto topGeneration = top->displayGeneration();
  const auto bottomGeneration = bottom->displayGeneration();
  // This colour matches the bars' current one, so neither bar's display generation moves. Only the
  // change to black below repaints both.
  controls->setBarColor(UIColor::colorWithRed_green_blue_alpha(195 / 255.0, 29 / 255.0, 29 / 255.0, 0.5));
  EXPECT_EQ(top->displayGeneration(), topGeneration);
  EXPECT_EQ(bottom->displayGeneration(), bottomGeneration);
  controls->setBarColor(UIColor::blackColor());
  EXPECT_GT(top->displayGeneration(), topGeneration);
  EXPECT_GT(bottom->displayGeneration(), bottomGeneration);
  EXPECT_TRUE(top->color()->isEqual(*UIColor::blackColor()));
  EXPECT_TRUE(bottom->color()->isEqual(*UIColor::blackColor()));
}

TEST_F(DRQMoviePlayerControlsTest, ShownBarsDrawTheirColourOverTheMovie) {
  makePlayer();
  // 75 s elapsed of 200 shows as "1:15", and the remaining 200 − 75 = 125 s shows as "-2:05".
  controls->setTimeLabelValues_totalTime(75, 200);
  EXPECT_EQ(controls->timeElapsedLabel()->text(), "1:15");
  EXPECT_EQ(controls->timeRemainingLabel()->text(), "-2:05");
  controls->showControls(nullptr);
  // Lets the 0.3 s fade-in finish, so the bars are drawn at full opacity.
  loop().advance(0.3);
  ASSERT_TRUE(controls->isShowing());
  const std::string path = sandboxRoot + "/movie-controls.png";
  ViewRenderer::Options options;
  // Renders at twice the point size, so every pixel coordinate below is a point coordinate times
  // 2.
  options.scale = 2.0;
  ASSERT_TRUE(ViewRenderer::writePNG(window, path, options));
  // Copies the PNG out only when this environment variable names a directory, so the image can be
  // inspected by hand.
  if (const char* keep = std::getenv("ORBENTA_KEEP_PNG")) {
    std::filesystem::copy_file(path, std::string(keep) + "/movie-controls.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  auto image = ViewRenderer::renderView(window, options);
  ASSERT_TRUE(image);
  // The bar's red over the black movie, left of the play button; the movie above it black.
  auto red = [](uint32_t pixel) { return (pixel >> 16) & 0xFF; };
  auto green = [](uint32_t pixel) { return (pixel >> 8) & 0xFF; };
  // The point (3, 160) lies in the bottom bar (y 140–180), left of the play button at x 10. The
  // point (100, 60) lies in the movie above the bar.
  const uint32_t bar = image->pixelAt(3 * 2, 160 * 2);
  const uint32_t movie = image->pixelAt(100 * 2, 60 * 2);
  EXPECT_GT(red(bar), 80u);
  EXPECT_LT(green(bar), 40u);
  EXPECT_LT(red(movie), 10u);

  // In full screen the movie turns onto a black backdrop over the whole window.
  makePlayer(DRQMoviePlayerControlsStyleFullscreen);
  player->setFullscreen(true);
  // Runs every pending transition step, so the full-screen layout is complete before rendering.
  loop().runUntilIdle();
  controls->setTimeLabelValues_totalTime(75, 200);
  controls->showControls(nullptr);
  loop().advance(0.3);
  auto fullscreen = ViewRenderer::renderView(window, options);
  ASSERT_TRUE(fullscreen);
  // The point (160, 500) is far below the 180-high embedded movie, so it is black only if the
  // backdrop covers the host's white view.
  EXPECT_LT(red(fullscreen->pixelAt(160 * 2, 500 * 2)), 10u) << "the host's white is covered";
  EXPECT_GT(red(fullscreen->pixelAt(5 * 2, 560 * 2)), 80u) << "the bars run along the long edges";
  if (const char* keep = std::getenv("ORBENTA_KEEP_PNG")) {
    ViewRenderer::writePNG(window, std::string(keep) + "/movie-controls-fullscreen.png", options);
  }
}

}  // namespace
