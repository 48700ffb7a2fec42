#include <cmath>

#include <gtest/gtest.h>

#include "UIKitTest.h"
#include "media/AVPlayer.h"
#include "media/AVPlayerItem.h"
#include "media/ScriptedMediaBackend.h"
#include "foundation/NSURL.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"
#include "graphics/CairoHandles.h"

namespace {

class LayerTimingTest : public UIKitTest {};

// A turning view as a radio disc is: one turn in 1.5 s, for ever.
std::shared_ptr<UIView> layerTimingTurningView() {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
  auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  turn->setToValue(static_cast<float>(2 * M_PI));
  turn->setDuration(1.5);
  turn->setRemovedOnCompletion(false);
  turn->setRepeatCount(3.4e38);
  view->layer()->addAnimation_forKey(turn, "spin");
  return view;
}

TEST_F(LayerTimingTest, LocalTimeFollowsSpeedBeginTimeAndOffset) {
  auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto child = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  parent->addSubview(child);
  driver.advance(10);
  const double now = CACurrentMediaTime();
  parent->layer()->setSpeed(2);
  child->layer()->setBeginTime(1);
  child->layer()->setTimeOffset(5);
  child->layer()->setSpeed(0.5);
  // child = ((now × 2) − 1) × 0.5 + 5
  EXPECT_DOUBLE_EQ(child->layer()->convertTime_fromLayer(now, nullptr), (now * 2 - 1) * 0.5 + 5);
  // Converting a time of the child back through it gives the parent's own.
  const double childTime = child->layer()->convertTime_fromLayer(now, nullptr);
  EXPECT_NEAR(parent->layer()->convertTime_fromLayer(childTime, child->layer().get()), now * 2, 1e-9);
}

TEST_F(LayerTimingTest, AnAnimationValueRunsOnTheLayersClock) {
  auto view = layerTimingTurningView();
  // Not applied before the turn that added it ends.
  EXPECT_FALSE(view->layer()->presentationScalarForKeyPath("transform.rotation.z"));
  driver.runUntilIdle();
  driver.advance(0.375);
  EXPECT_NEAR(*view->layer()->presentationScalarForKeyPath("transform.rotation.z"), M_PI / 2, 1e-6);
  // Frozen: speed 0 at the local time of now keeps the angle.
  auto layer = view->layer();
  const double t = layer->convertTime_fromLayer(CACurrentMediaTime(), nullptr);
  layer->setSpeed(0);
  layer->setTimeOffset(t);
  driver.advance(2);
  EXPECT_NEAR(*layer->presentationScalarForKeyPath("transform.rotation.z"), M_PI / 2, 1e-6);
  // Resumed at a fifth of the speed: a quarter turn takes 1.875 s.
  layer->setSpeed(1);
  layer->setTimeOffset(0);
  layer->setBeginTime(0);
  layer->setBeginTime(layer->convertTime_fromLayer(CACurrentMediaTime(), nullptr) - t);
  layer->setSpeed(0.2);
  const double before = *layer->presentationScalarForKeyPath("transform.rotation.z");
  driver.advance(1.875);
  EXPECT_NEAR(std::fmod(*layer->presentationScalarForKeyPath("transform.rotation.z") - before + 4 * M_PI, 2 * M_PI),
              M_PI / 2, 1e-6);
}

// What the screen draws as moving by itself: a turning view while its time
// runs (not once it or a parent is paused), within the circle it turns in.
TEST_F(LayerTimingTest, ATurningViewMovesOnScreenOnlyWhileItsTimeRuns) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 200, 200));
  window->setHidden(false);
  auto holder = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
  window->addSubview(holder);
  auto disc = layerTimingTurningView();
  disc->setFrame(CGRectMake(100, 40, 50, 50));
  holder->addSubview(disc);
  driver.runUntilIdle();
  auto movingArea = [&] {
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 400));
    CairoContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 2, 2);
    ViewRenderer::drawScreen({window}, CGRectMake(0, 0, 200, 200), cr.get());
    const auto rects = ViewRenderer::lastScreenMovingRects();
    return rects.size() == 1 ? rects.front() : CGRectZero;
  };
  driver.advance(0.2);
  const CGRect area = movingArea();
  // In pixels: the circle through the disc's corners, about its centre (125, 65) at scale 2.
  const double radius = std::hypot(25.0, 25.0) * 2;
  EXPECT_NEAR(CGRectGetMidX(area), 250, 1e-6);
  EXPECT_NEAR(CGRectGetMidY(area), 130, 1e-6);
  EXPECT_NEAR(area.size.width, 2 * radius, 1e-6);
  EXPECT_NEAR(area.size.height, 2 * radius, 1e-6);

  struct Case {
    const char* paused;
    std::shared_ptr<CALayer> layer;
  };
  for (const Case& c : {Case{"the disc", disc->layer()}, Case{"its holder", holder->layer()}}) {
    SCOPED_TRACE(c.paused);
    c.layer->setSpeed(0);
    EXPECT_TRUE(CGRectIsEmpty(movingArea())) << "a paused turn stands still";
    c.layer->setSpeed(1);
    EXPECT_FALSE(CGRectIsEmpty(movingArea()));
  }
}

TEST_F(LayerTimingTest, PlayerItemFollowsTheEngineAndItsObservers) {
  auto player = std::make_shared<AVPlayer>();
  auto item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString("http://127.0.0.1:9/a.mp3"));
  std::vector<std::string> changes;
  auto token =
      item->addObserver_forKeyPath("status", [&](AVPlayerItem&, const std::string& k) { changes.push_back(k); });
  auto token2 = item->addObserver_forKeyPath("playbackBufferEmpty",
                                             [&](AVPlayerItem&, const std::string& k) { changes.push_back(k); });
  player->replaceCurrentItemWithPlayerItem(item);
  player->play();
  auto stream = ScriptedMediaBackend::shared()->newest();
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->isPlaying());
  stream->setDuration(30);
  stream->playthrough();
  stream->stall();
  driver.runUntilIdle();
  EXPECT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
  EXPECT_TRUE(item->isPlaybackBufferEmpty());
  ASSERT_EQ(item->loadedTimeRanges().size(), 1u);
  EXPECT_EQ(CMTimeGetSeconds(item->loadedTimeRanges()[0].duration), 30);
  EXPECT_EQ(changes, (std::vector<std::string>{"status", "playbackBufferEmpty"}));
  token.cancel();
  stream->fail("gone");
  driver.runUntilIdle();
  EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
  ASSERT_TRUE(item->error());
  EXPECT_EQ(changes.size(), 2u);  // the cancelled observer heard nothing
  // A new item closes the old stream.
  player->replaceCurrentItemWithPlayerItem(
      AVPlayerItem::playerItemWithURL(NSURL::URLWithString("http://127.0.0.1:9/b.mp3")));
  EXPECT_FALSE(stream->isOpen());
  EXPECT_TRUE(ScriptedMediaBackend::shared()->newest()->isPlaying());
}

}  // namespace
