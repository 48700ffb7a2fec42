#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "broadcast/DRQMoviePlayerDelegate.h"
#include "broadcast/UIDevice+PXSystemVersion.h"
#include "graphics/UIColor.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

// A host screen of the movie player as the TV page is: a view in the
// application window holding the movie view at its embedded frame, and the
// player's delegate (it takes the movie view back after full screen).
class MoviePlayerTestHost : public NSObject, public DRQMoviePlayerDelegate {
 public:
  std::shared_ptr<UIView> view;
  std::weak_ptr<DRQMoviePlayer> player;
  CGRect embeddedFrame{0, 0, 320, 180};
  std::vector<std::string> journal;

  void moviePlayerWillMoveFromWindow() override {
    journal.push_back("moviePlayerWillMoveFromWindow");
    auto moviePlayer = player.lock();
    if (!moviePlayer) return;
    if (moviePlayer->view()->superview() != view) view->addSubview(moviePlayer->view());
    moviePlayer->setFrame(embeddedFrame);
  }
};

// A fresh UI platform and media engine with a portrait phone window of
// 320 × 568 holding a host view; the system version is read anew.
class MoviePlayerTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    UIDevice_PXSystemVersion::resetForTesting();
    UIScreen::mainScreen()->setSize({320, 568});
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    host = std::make_shared<MoviePlayerTestHost>();
    host->view = std::make_shared<UIView>(window->bounds());
    window->addSubview(host->view);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    player.reset();
    controls.reset();
    UITestDriver::resetAll();
    UIDevice_PXSystemVersion::resetForTesting();
    OrbentaTest::TearDown();
  }

  // A player hosted as the TV page hosts it, with controls of the style.
  void makePlayer(int style = DRQMoviePlayerControlsStyleDefault, bool live = true) {
    player = std::make_shared<DRQMoviePlayer>(host->embeddedFrame);
    player->setDelegate(host);
    host->player = player;
    controls = DRQMoviePlayerControls::initWithMoviePlayer_live_style(player, live, style);
    controls->setBarColor(UIColor::colorWithRed_green_blue_alpha(195 / 255.0, 29 / 255.0, 29 / 255.0, 0.5));
    controls->setTimeRemainingDecrements(true);
    player->setControls(controls);
    host->view->addSubview(player->view());
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<MoviePlayerTestHost> host;
  std::shared_ptr<DRQMoviePlayer> player;
  std::shared_ptr<DRQMoviePlayerControls> controls;
  UITestDriver driver;
};

inline void expectRectNear(const CGRect& actual, const CGRect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}
