/*
 * Presents a SinglePlayerView popup over a plain screen controller and checks its layout, the
 * calls its movie player records, the full-screen round trip and the ways it closes. The clips
 * come from the scripted media engine, and the test driver keeps the clock. presentClip builds the
 * popup and counts dismissals, and callsOf counts recorded player calls by prefix. The last test
 * starts the demo portal and checks over HTTP that its video post points at a clip the server
 * serves and that decodes.
 */
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "DemoPortal.h"
#include "broadcast/DRQButton.h"
#include "broadcast/MoviePlayerTest.h"
#include "broadcast/SinglePlayerView.h"
#include "foundation/NSURL.h"
#include "framework/PopupViewAnimationSpring.h"
#include "framework/UIViewController+PopupViewController.h"
#include "graphics/UIImage.h"
#include "media/ScriptedMediaBackend.h"
#include "media/VideoStill.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIViewController.h"
#include "uikit/ViewRenderer.h"

namespace {

// A plain screen in the window that presents the popup as the community
// post list does: 280 × 240 for a 320-point wide list, the spring
// animation, and a dismissed callback that stops the player.
class SinglePlayerViewTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    MoviePlayerTest::SetUp();
    host->view->removeFromSuperview();  // the plain screen takes the window
    screen = std::make_shared<UIViewController>();
    screen->view()->setFrame(window->bounds());
    window->setRootViewController(screen);
    // Draining the loop lays out the new root before any popup is presented.
    driver.runUntilIdle();
  }
  void TearDown() override {
    popup.reset();
    screen.reset();
    MoviePlayerTest::TearDown();
  }

  void presentClip(const std::string& url, const std::string& title = "江边的晚霞太美了") {
    const double width = screen->view()->frame().size.width;
    // For a 320-wide screen: 320 − 40 = 280 wide and 320 × 3 × 0.25 = 240 high.
    popup = SinglePlayerView::initWithFrame({0, 0, width - 40, width * 3 * 0.25});
    popup->setParentVC(screen);
    popup->setPlayurl(url);
    popup->setTitle(title);
    // A weak reference, so the callback does not keep the popup alive and skips stopplay once the
    // popup is gone.
    std::weak_ptr<SinglePlayerView> weak = popup;
    UIViewController_PopupViewController::my_presentPopupView_animation_dismissed(
        screen, popup, std::make_shared<PopupViewAnimationSpring>(), [this, weak] {
          ++dismissals;
          if (auto shown = weak.lock()) shown->stopplay();
        });
    driver.runUntilIdle();
  }
  int callsOf(const std::string& call) const {
    int n = 0;
    // rfind at position 0 is a prefix test, so "contentURL nil" also counts under "contentURL".
    for (const auto& c : popup->moviePlayer()->calls()) n += c.rfind(call, 0) == 0;
    return n;
  }

  std::shared_ptr<UIViewController> screen;
  std::shared_ptr<SinglePlayerView> popup;
  int dismissals = 0;
};

TEST_F(SinglePlayerViewTest, BuildsTitleBarCloseButtonAndAHiddenPlayerThatFadesIn) {
  presentClip("http://127.0.0.1/demo/video/riverside.mp4");
  // The title bar is the top 30 points. The close button takes the last 30 of the 280-point width,
  // which leaves 250 for the title.
  EXPECT_EQ(popup->titleLabel()->frame(), (CGRect{0, 0, 250, 30}));
  EXPECT_EQ(popup->titleLabel()->text(), "江边的晚霞太美了");
  EXPECT_EQ(popup->closeBtn()->frame(), (CGRect{250, 0, 30, 30}));
  auto closeImage = popup->closeBtn()->imageForState(UIControlStateNormal);
  ASSERT_TRUE(closeImage);
  EXPECT_EQ(closeImage->size(), (CGSize{30, 30}));
  auto movie = popup->moviePlayer()->view();
  EXPECT_EQ(movie->superview(), popup);
  // The movie sits under the title bar, 240 − 30 = 210 high, and starts out hidden at alpha 0.
  EXPECT_EQ(movie->frame(), (CGRect{0, 30, 280, 210}));
  EXPECT_EQ(movie->alpha(), 0);
  auto controls = popup->moviePlayer()->controls();
  ASSERT_TRUE(controls);
  EXPECT_FALSE(controls->isLive());
  EXPECT_EQ(controls->style(), DRQMoviePlayerControlsStyleDefault);
  EXPECT_TRUE(controls->timeRemainingDecrements());
  // The controls' frame is in the movie view's own coordinates.
  EXPECT_EQ(controls->frame(), (CGRect{0, 0, 280, 210}));

  // After 0.3 s the default frame is set, and by 0.6 s the fade-in has reached alpha 1.
  driver.advance(0.3);
  EXPECT_EQ(popup->defaultFrame(), (CGRect{0, 30, 280, 210}));
  driver.advance(0.3);
  EXPECT_EQ(movie->alpha(), 1);

  // Playing shows the clip's bars over the movie, under the dark title bar.
  ScriptedMediaBackend::shared()->newest()->setDuration(4);
  ScriptedMediaBackend::shared()->newest()->playthrough();
  driver.runUntilIdle();
  // After 1.3 s the control bars are expected to show.
  driver.advance(1.3);
  ASSERT_TRUE(controls->isShowing());
  ViewRenderer::Options options;
  options.scale = 2.0;
  auto image = ViewRenderer::renderView(window, options);
  ASSERT_TRUE(image);
  // The popup's bounds in window coordinates. The rendering is at scale 2, so each point is
  // doubled to reach its pixel.
  const CGRect shown = popup->convertRect_toView(popup->bounds(), nullptr);
  // Shift 16 is read as the red byte and shift 8 as the green byte, as the messages below treat
  // them.
  auto channel = [](uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; };
  const uint32_t titleBar =
      image->pixelAt(static_cast<int>((shown.origin.x + 20) * 2), static_cast<int>((shown.origin.y + 3) * 2));
  EXPECT_NEAR(channel(titleBar, 16), 40, 3) << "the title bar's dark grey";
  const uint32_t bar =
      image->pixelAt(static_cast<int>((shown.origin.x + 3) * 2), static_cast<int>((shown.origin.y + 220) * 2));
  EXPECT_GT(channel(bar, 16), 80u) << "the red bar over the movie";
  EXPECT_LT(channel(bar, 8), 40u);
  // The PNG is written only when the environment variable names a directory.
  if (const char* keep = std::getenv("ORBENTA_KEEP_PNG")) {
    ViewRenderer::writePNG(window, std::string(keep) + "/single-player-popup.png", options);
  }
}

TEST_F(SinglePlayerViewTest, PlaysOnceThroughLayoutPassesAndAFullScreenRoundTrip) {
  presentClip("http://127.0.0.1/demo/video/riverside.mp4");
  auto player = popup->moviePlayer();
  EXPECT_EQ(player->contentURL()->absoluteString(), "http://127.0.0.1/demo/video/riverside.mp4");
  // Presenting hands over the URL once and plays once.
  EXPECT_EQ(callsOf("contentURL"), 1);
  EXPECT_EQ(callsOf("play"), 1);
  driver.advance(0.6);
  ScriptedMediaBackend::shared()->newest()->playthrough();
  driver.runUntilIdle();
  driver.advance(0.3);

  // Three forced layout passes must not start the clip again.
  for (int pass = 0; pass < 3; ++pass) {
    popup->setNeedsLayout();
    driver.runUntilIdle();
  }
  EXPECT_EQ(callsOf("play"), 1) << "layout passes do not start the clip again";

  auto controls = player->controls();
  ASSERT_TRUE(controls->isShowing());
  {
    auto tapped = driver.tap(controls->fullscreenButton());
    ASSERT_TRUE(tapped) << tapped.reason;
  }
  // Two seconds for the full-screen transition.
  driver.advance(2);
  ASSERT_TRUE(player->isFullscreen());
  // In full screen the movie view moves into the player's background view.
  EXPECT_EQ(player->view()->superview(), player->movieBackgroundView());
  if (const char* keep = std::getenv("ORBENTA_KEEP_PNG")) {
    ViewRenderer::Options options;
    options.scale = 2.0;
    ViewRenderer::writePNG(window, std::string(keep) + "/single-player-fullscreen.png", options);
  }
  popup->setNeedsLayout();
  driver.runUntilIdle();
  ASSERT_TRUE(controls->isShowing());
  ASSERT_TRUE(driver.tapText("完成"));
  driver.advance(2);
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_EQ(player->view()->superview(), popup);
  // Back in the popup, the movie regains its original frame at full opacity.
  EXPECT_EQ(player->view()->frame(), (CGRect{0, 30, 280, 210}));
  EXPECT_EQ(player->view()->alpha(), 1);
  popup->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(callsOf("play"), 1) << "back from full screen, the clip goes on";
  // Still one stream, so the round trip reused it.
  EXPECT_EQ(ScriptedMediaBackend::shared()->streams().size(), 1u);

  // A new clip URL is handed over on the next pass.
  popup->setPlayurl("https://127.0.0.1/demo/video/other.mp4");
  popup->setTitle("另一段视频");
  popup->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(callsOf("contentURL"), 2);
  EXPECT_EQ(popup->titleLabel()->text(), "另一段视频");
}

TEST_F(SinglePlayerViewTest, CloseStopsTwiceAndDismissesOnce) {
  presentClip("http://127.0.0.1/demo/video/riverside.mp4");
  driver.advance(0.6);
  {
    auto tapped = driver.tap(popup->closeBtn());
    ASSERT_TRUE(tapped) << tapped.reason;
  }
  // One second for the dismiss animation and its callback.
  driver.advance(1);
  EXPECT_EQ(callsOf("stop"), 2) << "the close button, then the dismissed callback";
  EXPECT_EQ(dismissals, 1);
  EXPECT_FALSE(popup->superview());
  EXPECT_FALSE(ScriptedMediaBackend::shared()->newest()->isOpen());
}

TEST_F(SinglePlayerViewTest, TheEndOfTheClipStopsThePlayerAndThePopupStays) {
  presentClip("http://127.0.0.1/demo/video/riverside.mp4");
  driver.advance(0.6);
  auto stream = ScriptedMediaBackend::shared()->newest();
  stream->setDuration(4);
  stream->playthrough();
  driver.runUntilIdle();
  // Four seconds, matching the set duration, before the end arrives.
  driver.advance(4);
  stream->end();
  driver.runUntilIdle();
  // The end makes stop the last call the player records.
  EXPECT_EQ(popup->moviePlayer()->calls().back(), "stop");
  EXPECT_EQ(popup->moviePlayer()->playbackState(), MPMoviePlaybackStateStopped);
  EXPECT_TRUE(popup->superview()) << "the popup stays open";
  EXPECT_EQ(dismissals, 0);
}

// Once the clip has ended, in the popup or in full screen, the popup still
// closes by its close button and by a tap on the shade around it, and
// nothing of the player is left over the screen.
TEST_F(SinglePlayerViewTest, AfterTheClipEndedThePopupClosesByItsButtonOrItsShade) {
  struct Case {
    const char* name;
    bool fullScreen;
    bool byShade;
  };
  // The four cases cross how the popup closes with whether the clip ended in full screen.
  for (const Case& c :
       {Case{"close button", false, false}, Case{"shade", false, true},
        Case{"full screen, then close button", true, false}, Case{"full screen, then shade", true, true}}) {
    SCOPED_TRACE(c.name);
    dismissals = 0;
    presentClip("http://127.0.0.1/demo/video/riverside.mp4");
    driver.advance(0.6);
    auto player = popup->moviePlayer();
    auto stream = ScriptedMediaBackend::shared()->newest();
    stream->setDuration(4);
    stream->playthrough();
    // A frame is shown so that the last picture can be checked after the end.
    stream->showFrame(0xE08030);
    driver.runUntilIdle();
    driver.advance(0.3);
    if (c.fullScreen) {
      auto tapped = driver.tap(player->controls()->fullscreenButton());
      ASSERT_TRUE(tapped) << tapped.reason;
      driver.advance(2);
      ASSERT_TRUE(player->isFullscreen());
    }
    // Three more seconds of the four-second clip before it ends.
    driver.advance(3);
    stream->end();
    driver.runUntilIdle();
    driver.advance(1);
    EXPECT_TRUE(popup->superview()) << "the popup stays after the clip";
    EXPECT_TRUE(player->view()->layer()->contents()) << "the clip's last picture, not a black screen";

    if (c.fullScreen) {
      // A finger on the picture brings the bars back, and 完成 leaves full screen.
      EXPECT_FALSE(driver.findViewWithText("完成"));
      // A tap at point 160, 284 is expected to land on the full-screen picture.
      auto touched = driver.tapAtPoint({160, 284});
      ASSERT_TRUE(touched) << touched.reason;
      driver.advance(0.3);
      auto done = driver.tapText("完成");
      ASSERT_TRUE(done) << done.reason;
      driver.advance(2);
      EXPECT_FALSE(player->isFullscreen());
      EXPECT_EQ(player->view()->superview(), popup);
      EXPECT_FALSE(player->movieBackgroundView()->superview()) << "no backdrop left";
    }

    // The point 160, 60 is taken to lie on the shade outside the popup.
    auto closed = c.byShade ? driver.tapAtPoint({160, 60}) : driver.tap(popup->closeBtn());
    ASSERT_TRUE(closed) << closed.reason;
    driver.advance(1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(popup->superview());
    // Both the popup and the shade hang under the screen's view while shown, so none may remain.
    EXPECT_EQ(screen->view()->subviews().size(), 0u) << "neither popup nor shade stays";
    EXPECT_TRUE(driver.tapAtPoint({160, 284})) << "the screen takes touches again";
  }
}

// A clip address that is no web address opens nothing: the player says it
// cannot play, without a spinner.
TEST_F(SinglePlayerViewTest, AClipAddressThatIsNoWebAddressPlaysNothing) {
  for (const char* url : {"ftp://x/a.mp4", "not a url", "", "file:///etc/passwd"}) {
    SCOPED_TRACE(url);
    // Each address starts from a reset driver, because the streams check below expects none at
    // all.
    UITestDriver::resetAll();
    presentClip(url);
    driver.runUntilIdle();
    auto player = popup->moviePlayer();
    // The player is handed nil instead of the address, exactly once.
    EXPECT_EQ(callsOf("contentURL nil"), 1);
    EXPECT_FALSE(player->contentURL());
    EXPECT_TRUE(ScriptedMediaBackend::shared()->streams().empty()) << "nothing opened";
    EXPECT_EQ(player->controls()->state(), DRQMoviePlayerControlsStateIdle);
    EXPECT_FALSE(player->controls()->activityIndicator()->isAnimating());
    ASSERT_TRUE(player->controls()->failureLabel());
    EXPECT_EQ(player->controls()->failureLabel()->text(), "播放失败");
    // Dismissed directly, with one second for the animation, before the next address.
    UIViewController_PopupViewController::my_dismissPopupView(screen);
    driver.advance(1);
  }
}

// The demo portal's video post carries a real MPEG-4 clip under its root.
TEST_F(SinglePlayerViewTest, TheDemoPortalsVideoPostCarriesAPlayableClip) {
  // The demo portal runs on a local port and is queried over HTTP.
  DemoPortal portal;
  ASSERT_TRUE(portal.start());
  httplib::Client client("127.0.0.1", portal.port());
  auto reply = client.Get("/do/myapi/baoliao.php");
  ASSERT_TRUE(reply);
  auto posts = nlohmann::json::parse(reply->body)["list"];
  std::string clip;
  for (const auto& post : posts) {
    // The last post of type vod wins, and the first entry of its picurl is the clip address.
    if (post.value("type", "") == "vod") clip = post["picurl"][0].get<std::string>();
  }
  EXPECT_EQ(clip, portal.serverRoot() + "demo/video/riverside.mp4");
  auto movie = client.Get("/demo/video/riverside.mp4");
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->status, 200);
  EXPECT_EQ(movie->get_header_value("Content-Type"), "video/mp4");
  // A frame decoded at 1 s shows that the served file is a real 320 × 180 MPEG-4.
  auto frame = VideoStill::frameAtTime(clip, 1.0);
  ASSERT_TRUE(frame) << "an MPEG-4 that decodes";
  EXPECT_EQ(frame->width, 320);
  EXPECT_EQ(frame->height, 180);
  EXPECT_EQ(client.Get("/demo/video/missing.mp4")->status, 404);
  // A percent-encoded parent-directory step in the path is not served.
  EXPECT_EQ(client.Get("/demo/video/..%2Fportal.mp4")->status, 404);
}

}  // namespace
