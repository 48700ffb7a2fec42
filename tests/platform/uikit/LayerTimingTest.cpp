#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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
#include "graphics/UIColor.h"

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

// A popup's spring: from almost nothing through a little too big and a little
// too small to its own size, in 0.4 s, each step eased in and out.
std::shared_ptr<CAKeyframeAnimation> layerTimingSpring() {
  auto spring = CAKeyframeAnimation::animationWithKeyPath("transform");
  spring->setDuration(0.4);
  spring->setValues({std::any(CATransform3DMakeScale(0.01, 0.01, 1)), std::any(CATransform3DMakeScale(1.1, 1.1, 1)),
                     std::any(CATransform3DMakeScale(0.9, 0.9, 1)), std::any(CATransform3DIdentity)});
  spring->setKeyTimes({0.2, 0.5, 0.75, 1.0});
  std::vector<std::shared_ptr<CAMediaTimingFunction>> eased;
  for (int i = 0; i < 3; ++i)
    eased.push_back(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
  spring->setTimingFunctions(eased);
  return spring;
}

// Key-frame and basic animations give the layer's presentation value of each
// moment on its clock, while the model value stays as it was.
TEST_F(LayerTimingTest, AnimationsOfTheTransformAndOfScalarsShowTheirValueOfEachMoment) {
  auto linearSteps = [] {
    auto steps = CAKeyframeAnimation::animationWithKeyPath("opacity");
    steps->setDuration(1);
    steps->setValues({std::any(0.0), std::any(1.0), std::any(0.5)});  // spread evenly: at 0, 0.5 and 1
    return steps;
  };
  auto discreteSteps = [&] {
    auto steps = linearSteps();
    steps->setCalculationMode(kCAAnimationDiscrete);
    return steps;
  };
  auto easedIn = [] {
    auto grow = CABasicAnimation::animationWithKeyPath("transform");
    grow->setDuration(1);
    grow->setToValue(CATransform3DMakeScale(3, 3, 1));  // from the model value
    grow->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn));
    return grow;
  };
  struct Point {
    double at;                     // seconds after the animation began
    std::optional<double> value;   // the scale (transform) or the scalar; nothing once it is over
  };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<CAPropertyAnimation>()> make;
    std::vector<Point> points;
  };
  const Case cases[] = {
      {"the popup's spring",
       [] { return layerTimingSpring(); },
       {{0.04, 0.01},          // before the first key time: the first value
        {0.08, 0.01},
        {0.14, 0.555},         // half way from 0.2 to 0.5: eased in and out, half the change
        {0.2, 1.1},
        {0.25, 1.0},           // half way from 1.1 to 0.9
        {0.3, 0.9},
        {0.399, 0.99998},
        {0.41, std::nullopt}}},  // over, and removed
      {"values spread evenly", linearSteps, {{0.25, 0.5}, {0.5, 1.0}, {0.75, 0.75}, {1.01, std::nullopt}}},
      {"discrete values", discreteSteps, {{0.25, 0.0}, {0.5, 1.0}, {0.75, 1.0}, {0.99, 1.0}}},
      {"a basic transform eased in", easedIn, {{0.5, 1 + 2 * 0.31536}, {0.999, 1 + 2 * 0.99829}, {1.01, std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
    auto animation = c.make();
    const std::string keyPath = animation->keyPath();
    view->layer()->addAnimation_forKey(animation, "step");
    driver.runUntilIdle();
    double elapsed = 0;
    for (const auto& point : c.points) {
      SCOPED_TRACE(point.at);
      driver.advance(point.at - elapsed);
      elapsed = point.at;
      std::optional<double> shown;
      if (keyPath == "transform") {
        if (auto t = view->layer()->presentationTransform()) {
          EXPECT_NEAR(t->m11, t->m22, 1e-9);
          shown = t->m11;
        }
      } else {
        shown = view->layer()->presentationScalarForKeyPath(keyPath);
      }
      ASSERT_EQ(shown.has_value(), point.value.has_value());
      if (shown) {
        EXPECT_NEAR(*shown, *point.value, 2e-3);
      }
      EXPECT_EQ(view->layer()->transform(), CATransform3DIdentity) << "the model value is unchanged";
      EXPECT_EQ(view->alpha(), 1);
    }
  }
}

// The screen draws a view at its layer's presentation transform, and counts it
// as moving by itself while the animation runs.
TEST_F(LayerTimingTest, TheScreenDrawsAPopupsSpringAsItGoes) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 200, 200));
  window->setBackgroundColor(UIColor::whiteColor());
  window->setHidden(false);
  auto popup = std::make_shared<UIView>(CGRectMake(50, 50, 100, 100));
  popup->setBackgroundColor(UIColor::redColor());
  window->addSubview(popup);
  driver.runUntilIdle();
  // The red pixels of each row through the popup's centre, and whether it moves.
  auto redWidth = [&](bool* moving) {
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200));
    CairoContextPtr cr(cairo_create(surface.get()));
    ViewRenderer::drawScreen({window}, CGRectMake(0, 0, 200, 200), cr.get());
    cairo_surface_flush(surface.get());
    *moving = !ViewRenderer::lastScreenMovingRects().empty();
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()) +
                                                            100 * cairo_image_surface_get_stride(surface.get()));
    int red = 0;
    for (int x = 0; x < 200; ++x) red += (row[x] & 0x00FFFFFF) == 0x00FF0000 ? 1 : 0;
    return red;
  };
  bool moving = false;
  EXPECT_EQ(redWidth(&moving), 100);
  EXPECT_FALSE(moving);
  popup->layer()->addAnimation_forKey(layerTimingSpring());
  driver.runUntilIdle();
  struct Case {
    double advance;
    int width;  // in pixels, ±2 for the edges
    bool moving;
  };
  const Case steps[] = {{0.04, 1, true}, {0.16, 110, true}, {0.1, 90, true}, {0.11, 100, false}};
  for (const auto& step : steps) {
    driver.advance(step.advance);
    SCOPED_TRACE(CACurrentMediaTime());
    EXPECT_NEAR(redWidth(&moving), step.width, 2);
    EXPECT_EQ(moving, step.moving);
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
