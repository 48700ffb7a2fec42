// The broadcast screens on the GStreamer engine: the TV page shows a real
// picture of a live channel, the radio page plays a station end to end.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DemoPortal.h"
#include "broadcast/CustomPlayer.h"
#include "broadcast/MoviePlayerTest.h"
#include "broadcast/SinglePlayerView.h"
#include "framework/PopupViewAnimationSpring.h"
#include "framework/UIViewController+PopupViewController.h"
#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/NQBroadcastViewController.h"
#include "broadcast/NQLivePlayViewController.h"
#include "broadcast/RadioPageTest.h"
#include "graphics/UIImage.h"
#include "gstreamer/GStreamerTestMedia.h"
#include "media/AVPlayer.h"
#include "media/AVPlayerItem.h"
#include "media/GStreamerMediaBackend.h"
#include "net/Reachability.h"
#include "news/NewsScreenTest.h"
#include "support/PortalTest.h"
#include "support/TestPortal.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "driver/UITestDriver.h"
#include "uikit/CALayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

// Whether an image's pixel at (x, y) of its size in points is not black.
bool gstScreensPixelShows(const std::shared_ptr<UIImage>& image, double x, double y) {
  if (!image) return false;
  const double scale = image->scale();
  return (image->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale)) & 0xFFFFFF) != 0;
}

class GStreamerTvPageTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    Reachability::resetForTesting();
    NewsScreenTest::SetUp();
    MediaBackend::setShared(std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true}));
  }
  void TearDown() override {
    page.reset();
    NewsScreenTest::TearDown();
    MediaBackend::setShared(nullptr);
    Reachability::resetForTesting();
  }
  std::shared_ptr<NQLivePlayViewController> page;
};

TEST_F(GStreamerTvPageTest, TheTvPageShowsTheLiveChannelsPicture) {
  const auto& media = gstreamerTestMedia();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < media.segments.size(); ++i) {
    names.push_back("s" + std::to_string(i) + ".ts");
    portal.replyMedia("/live/" + names.back(), media.segments[i], "video/mp2t");
  }
  portal.replyLivePlaylist("/live/one.m3u8", names, 2.0);
  const nlohmann::json list = {
      {"status", 1}, {"list", {{{"id", "1"}, {"title", "频道1"}, {"liveurl", portal.url("/live/one.m3u8")}}}}};
  portal.replyJSON(apiPath("livelist.php"), list.dump());
  Reachability::setNetworkStatus(ReachableViaWiFi);

  page = std::make_shared<NQLivePlayViewController>();
  navigation()->pushViewController_animated(page, false);
  driver.runUntilIdle();
  ASSERT_TRUE(portal.waitForRequests(apiPath("livelist.php"), 1, kGstTestLimit));
  auto player = page->moviePlayer();
  ASSERT_TRUE(player);
  ASSERT_TRUE(driver.runUntil([&] { return player->view()->layer()->contents() != nullptr; }));
  driver.advance(1);
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
  EXPECT_TRUE(std::isnan(player->duration()));

  // The screen shows the picture where the player is: the test picture is
  // orange on its left half and teal on its right, never black.
  const CGRect frame = player->view()->convertRect_toView(player->view()->bounds(), nullptr);
  ViewRenderer::Options options;
  options.scale = 2.0;
  auto screen = ViewRenderer::renderScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), options);
  ASSERT_TRUE(screen);
  const double midY = CGRectGetMidY(frame) - frame.size.height * 0.2;  // above the controls bar
  EXPECT_TRUE(gstScreensPixelShows(screen, frame.origin.x + frame.size.width * 0.25, midY));
  const std::uint32_t left = screen->pixelAt(int((frame.origin.x + frame.size.width * 0.25) * 2), int(midY * 2));
  EXPECT_GT((left >> 16) & 0xFF, (left & 0xFF) + 60) << std::hex << left << ": orange on the left";
  ASSERT_TRUE(ViewRenderer::writeScreenPNG(driver.visibleWindows(), UIScreen::mainScreen()->bounds(),
                                           sandboxRoot + "/tv.png", options));

  // Leaving the page closes the stream: no picture stays.
  navigation()->popViewControllerAnimated(false);
  driver.runUntilIdle();
  page.reset();
  driver.runUntilIdle();
  auto engine = std::dynamic_pointer_cast<GStreamerMediaBackend>(MediaBackend::shared());
  ASSERT_TRUE(engine);
  EXPECT_TRUE(driver.runUntil([&] { return engine->openStreams().empty(); }));
}

class GStreamerRadioPageTest : public RadioPageTest {
 protected:
  void setUpMedia() override {
    MediaBackend::setShared(std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true}));
  }
};

TEST_F(GStreamerRadioPageTest, AStationPlaysAndTheButtonHidesWhenAStreamFails) {
  portal.replyMedia("/radio/news.mp3", gstreamerTestMedia().mp3, "audio/mpeg");
  const nlohmann::json list = {{"status", 1},
                               {"list",
                                {{{"id", "1"}, {"title", "新闻"}, {"liveurl", portal.url("/radio/news.mp3")}},
                                 {{"id", "2"}, {"title", "交通"}, {"liveurl", portal.url("/radio/missing.mp3")}}}}};
  portal.replyJSON(apiPath("radiolist.php"), list.dump());
  page = std::make_shared<NQBroadcastViewController>();
  window->setRootViewController(page);
  page->view();
  ASSERT_TRUE(driver.runUntil([&] { return !page->sections.empty(); }, kGstTestLimit));
  driver.runUntilIdle();
  driver.advance(1);

  ASSERT_TRUE(driver.tapText("新闻"));
  driver.runUntilIdle();
  auto radio = CustomPlayer::sharedInstance();
  auto item = radio->player()->currentItem();
  ASSERT_TRUE(item);
  ASSERT_TRUE(driver.runUntil([&] { return item->status() != AVPlayerItemStatusUnknown; }));
  EXPECT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
  ASSERT_TRUE(driver.runUntil([&] { return item->isPlaybackLikelyToKeepUp(); }));
  driver.advance(1.5);
  EXPECT_NEAR(item->stream()->position(), 1.5, 0.001);
  EXPECT_TRUE(radio->isPlaying());
  EXPECT_TRUE(buttonShows());
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  EXPECT_EQ(closeCount, 0);

  // A station whose stream is missing stops the radio: the button hides.
  ASSERT_TRUE(driver.tapText("交通"));
  driver.runUntilIdle();
  EXPECT_TRUE(driver.runUntil([&] { return !radio->isPlaying(); }));
  driver.runUntilIdle();
  EXPECT_FALSE(buttonShows());
  EXPECT_EQ(closeCount, 1);
  EXPECT_EQ(radio->player()->currentItem()->status(), AVPlayerItemStatusFailed);
}

// A station that is a file of a known length (not an endless stream) whose
// server stalls part way plays on from where it stopped once the server goes
// on: it is not started again from its beginning.
TEST_F(GStreamerRadioPageTest, AStalledStationFilePlaysOnFromWhereItStopped) {
  loop().useRealClock();
  const std::string& sound = gstreamerTestMedia().longMp3;
  TestPortal::MediaServing stalling;
  stalling.stallAt = sound.size() * 6 / 10;
  portal.replyMedia("/radio/file.mp3", sound, "audio/mpeg", stalling);
  const nlohmann::json list = {
      {"status", 1}, {"list", {{{"id", "1"}, {"title", "文件"}, {"liveurl", portal.url("/radio/file.mp3")}}}}};
  portal.replyJSON(apiPath("radiolist.php"), list.dump());
  page = std::make_shared<NQBroadcastViewController>();
  window->setRootViewController(page);
  page->view();
  ASSERT_TRUE(driver.runUntil([&] { return !page->sections.empty(); }, kGstTestLimit));
  driver.runUntilIdle();
  ASSERT_TRUE(driver.tapText("文件"));
  auto radio = CustomPlayer::sharedInstance();
  ASSERT_TRUE(driver.runUntil([&] { return portal.stalledCount("/radio/file.mp3") > 0; }, kGstTestLimit));
  auto item = radio->player()->currentItem();
  ASSERT_TRUE(driver.runUntil([&] { return item->isPlaybackBufferEmpty(); }, kGstTestLimit)) << "the stall shows";
  driver.runUntilIdle();
  const double stalledAt = radio->player()->currentItem()->stream()->position();
  EXPECT_GT(stalledAt, 0.5);
  portal.releaseStall("/radio/file.mp3");
  ASSERT_TRUE(driver.runUntil(
      [&] {
        auto now = radio->player()->currentItem();
        return !radio->isPlaying() || (now->stream() && now->stream()->position() > stalledAt + 0.5);
      },
      kGstTestLimit));
  EXPECT_TRUE(radio->isPlaying());
  EXPECT_EQ(radio->player()->currentItem(), item) << "the same item plays on";
  EXPECT_EQ(portal.requestCount("/radio/file.mp3"), 1u) << "no new request from the start";
}

// The popup clip player on the demo portal's own clip (an evening sky over
// the river): the popup shows the clip's picture, then it ends by itself.
class GStreamerPopupClipTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    MoviePlayerTest::SetUp();
    MediaBackend::setShared(std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true}));
    host->view->removeFromSuperview();
    screen = std::make_shared<UIViewController>();
    screen->view()->setFrame(window->bounds());
    window->setRootViewController(screen);
    driver.runUntilIdle();
    ASSERT_TRUE(demo.start(0));
  }
  void TearDown() override {
    popup.reset();
    screen.reset();
    MoviePlayerTest::TearDown();
    demo.stop();
  }

  DemoPortal demo;
  std::shared_ptr<UIViewController> screen;
  std::shared_ptr<SinglePlayerView> popup;
};

TEST_F(GStreamerPopupClipTest, ThePopupShowsTheClipsPictureUntilItEnds) {
  popup = SinglePlayerView::initWithFrame({0, 0, 280, 240});
  popup->setParentVC(screen);
  popup->setPlayurl(demo.serverRoot() + "demo/video/riverside.mp4");
  popup->setTitle("江边的晚霞太美了");
  UIViewController_PopupViewController::my_presentPopupView_animation_dismissed(
      screen, popup, std::make_shared<PopupViewAnimationSpring>(), [] {});
  driver.runUntilIdle();
  driver.advance(0.6);  // the movie fades in
  auto player = popup->moviePlayer();
  ASSERT_TRUE(driver.runUntil([&] { return player->loadState() & MPMovieLoadStatePlaythroughOK; }));
  // Where the clip stands once its helper is ready (at most the fade-in:
  // how much of it the helper took to start varies with the machine), then
  // a second later by the virtual clock.
  const double ready = player->currentPlaybackTime();
  EXPECT_LE(ready, 0.6 + 0.001) << "it played from the presentation on";
  driver.advance(1.0);
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
  EXPECT_NEAR(player->duration(), 4.0, 0.1);
  EXPECT_NEAR(player->currentPlaybackTime(), ready + 1.0, 0.001);

  ViewRenderer::Options options;
  options.scale = 2.0;
  auto screenImage = ViewRenderer::renderScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), options);
  const CGRect movie = player->view()->convertRect_toView(player->view()->bounds(), nullptr);
  // The sky in the upper part of the picture is lit, not the black of an empty player.
  EXPECT_TRUE(gstScreensPixelShows(screenImage, CGRectGetMidX(movie), movie.origin.y + movie.size.height * 0.3));
  ASSERT_TRUE(ViewRenderer::writeScreenPNG(driver.visibleWindows(), UIScreen::mainScreen()->bounds(),
                                           sandboxRoot + "/popup.png", options));

  driver.advance(3.5);
  ASSERT_TRUE(driver.runUntil([&] { return player->playbackState() == MPMoviePlaybackStateStopped; }));
  EXPECT_NE(player->view()->layer()->contents(), nullptr) << "the last picture stays after the end";
}

// A clip's address as a portal may write it, raw (a space and Chinese
// characters): the popup plays it; an address that cannot be made a URL
// says "播放失败" and stops its spinner.
TEST_F(GStreamerPopupClipTest, AnAddressWrittenRawPlaysOrSaysItCannot) {
  TestPortal portal;
  portal.replyMedia("/clips/江边 晚霞.mp4", gstreamerTestMedia().mp4, "video/mp4");
  struct Case {
    const char* name;
    std::string address;
    bool plays;
  };
  const Case cases[] = {
      {"a space and Chinese", portal.url("/clips/江边 晚霞.mp4"), true},
      {"no URL at all", "http://127.0.0.1:80a/clip.mp4", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    popup = SinglePlayerView::initWithFrame({0, 0, 280, 240});
    popup->setParentVC(screen);
    popup->setPlayurl(c.address);
    popup->setTitle("江边的晚霞太美了");
    UIViewController_PopupViewController::my_presentPopupView_animation_dismissed(
        screen, popup, std::make_shared<PopupViewAnimationSpring>(), [] {});
    driver.runUntilIdle();
    driver.advance(0.6);
    auto player = popup->moviePlayer();
    auto controls = player->controls();
    auto failed = [&] { return controls->failureLabel() && !controls->failureLabel()->isHidden(); };
    if (c.plays) {
      ASSERT_TRUE(
          driver.runUntil([&] { return failed() || player->view()->layer()->contents() != nullptr; }, kGstTestLimit));
      EXPECT_FALSE(failed());
      EXPECT_EQ(portal.requestCount("/clips/江边 晚霞.mp4"), 1u);
    } else {
      ASSERT_TRUE(driver.runUntil(failed, kGstTestLimit));
      EXPECT_EQ(controls->failureLabel()->text(), "播放失败");
    }
    driver.runUntilIdle();
    EXPECT_FALSE(controls->activityIndicator()->isAnimating()) << "no spinner";
    UIViewController_PopupViewController::my_dismissPopupView(screen);
    driver.runUntilIdle();
    popup->stopplay();
    popup.reset();
  }
}

}  // namespace
