// The progress and message overlay: its panel and content, touches, delayed
// hiding on the clock, removal of every overlay on a view, and the record of
// what shows.
#include "kits/ProgressHUD.h"

#include <memory>

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "driver/UITestDriver.h"
#include "uikit/CALayer.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"
#include "graphics/UIImage.h"

namespace {

class ProgressHUDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UITestDriver::resetAll();
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    button = std::make_shared<UIButton>(CGRectMake(110, 220, 100, 40));
    button->setTitle_forState("下面的按钮", UIControlStateNormal);
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([this](const auto&) { ++taps; }),
                                             UIControlEventTouchUpInside);
    window->addSubview(button);
  }
  void TearDown() override { UITestDriver::resetAll(); }

  // Runs the pending layouts so that frames can be read.
  static void layOut() { UIView::layoutAllPendingViews(); }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIButton> button;
  int taps = 0;
};

TEST_F(ProgressHUDTest, CoversItsHostWithACentredPanel) {
  auto hud = ProgressHUD::showHUDAddedTo_animated(window, true);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->superview(), window);
  EXPECT_EQ(hud->frame(), window->bounds());
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->alpha(), 1.0);
  EXPECT_TRUE(hud->removeFromSuperViewOnHide());
  layOut();

  // The default mode turns the wheel in a black panel at 0.8.
  EXPECT_EQ(hud->mode(), ProgressHUDModeIndeterminate);
  EXPECT_TRUE(hud->indicator()->isAnimating());
  EXPECT_EQ(hud->indicator()->superview(), hud->panelView());
  EXPECT_TRUE(UIColorEqual(hud->panelView()->backgroundColor(), UIColor::colorWithWhite_alpha(0, 0.8)));
  EXPECT_EQ(hud->panelView()->layer()->cornerRadius(), 10);
  const CGRect panel = hud->panelView()->frame();
  EXPECT_NEAR(CGRectGetMidX(panel), 160, 1);
  EXPECT_NEAR(CGRectGetMidY(panel), 240, 1);
  EXPECT_EQ(panel.size.width, 37 + 40);  // wheel plus the margins

  // Text mode: no wheel; the panel follows the texts; the offsets move it.
  hud->setMode(ProgressHUDModeText);
  hud->setLabelText("正在加载");
  hud->setYOffset(-50);
  layOut();
  EXPECT_EQ(hud->indicator()->superview(), nullptr);
  EXPECT_FALSE(hud->indicator()->isAnimating());
  const CGRect textPanel = hud->panelView()->frame();
  const CGRect label = hud->label()->frame();
  EXPECT_GT(label.size.width, 0);
  EXPECT_NEAR(textPanel.size.width, label.size.width + 40, 0.5);
  EXPECT_NEAR(CGRectGetMidY(textPanel), 190, 1);
  EXPECT_NEAR(CGRectGetMidX(label), textPanel.size.width / 2, 1);
  EXPECT_EQ(driver.findViewWithText("正在加载"), hud->label());
}

// A toast stands over whatever is under it, a black video too: its panel
// darkens a bright picture, and its edge shows against black.
TEST_F(ProgressHUDTest, TheToastShowsOverBrightAndBlackContent) {
  auto bright = std::make_shared<UIView>(CGRectMake(0, 0, 320, 240));
  bright->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(1, 0.9, 0.2, 1));
  auto black = std::make_shared<UIView>(CGRectMake(0, 240, 320, 240));
  black->setBackgroundColor(UIColor::blackColor());
  window->addSubview(bright);
  window->addSubview(black);
  auto hud = ProgressHUD::showHUDAddedTo_animated(window, false);
  hud->setMode(ProgressHUDModeText);
  hud->setLabelText("当前网络不是wifi，请点击频道播放");
  layOut();
  const CGRect panel = hud->panelView()->frame();
  ASSERT_LT(panel.origin.y, 240);
  ASSERT_GT(CGRectGetMaxY(panel), 240) << "the panel lies across both";
  auto image = ViewRenderer::renderView(window);
  ASSERT_TRUE(image);
  auto red = [&](double x, double y) { return (image->pixelAt(int(x), int(y)) >> 16) & 0xFF; };
  EXPECT_GT(red(5, panel.origin.y + 3), 200u) << "the bright picture beside the panel";
  EXPECT_LT(red(panel.origin.x + 12, panel.origin.y + 3), 80u) << "the panel is over the picture";
  EXPECT_LT(red(5, CGRectGetMaxY(panel) - 3), 10u) << "black beside the panel";
  EXPECT_GT(red(panel.origin.x + 40, CGRectGetMaxY(panel) - 1), 40u) << "the panel's edge over black";
}

TEST_F(ProgressHUDTest, DetailWrapsWithinTheHostAndMinimumSizeHolds) {
  auto hud = ProgressHUD::showHUDAddedTo_animated(window, false);
  hud->setMode(ProgressHUDModeText);
  hud->setDetailsLabelText(std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w'));
  layOut();
  const CGRect detail = hud->detailsLabel()->frame();
  EXPECT_LE(detail.size.width, 320 - 4 * 20);                                  // four margins narrower than the host
  EXPECT_GT(detail.size.height, hud->detailsLabelFont()->lineHeight() * 1.5);  // wrapped
  EXPECT_EQ(hud->label()->frame().size.height, 0);                             // no message line, no gap for it

  // Custom-view mode shows the view; a minimum size enlarges the panel and
  // keeps the content in its middle.
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
  hud->setDetailsLabelText("");
  hud->setCustomView(custom);
  hud->setMode(ProgressHUDModeCustomView);
  hud->setMinSize({150, 150});
  layOut();
  EXPECT_EQ(custom->superview(), hud->panelView());
  EXPECT_EQ(hud->panelView()->frame().size, (CGSize{150, 150}));
  EXPECT_EQ(custom->frame(), CGRectMake(65, 65, 20, 20));

  // Square: as high as wide.
  hud->setMinSize({0, 0});
  hud->setCustomView(nullptr);
  hud->setMode(ProgressHUDModeText);
  hud->setLabelText("a rather long message line");
  hud->setSquare(true);
  layOut();
  const CGSize square = hud->panelView()->frame().size;
  EXPECT_EQ(square.width, square.height);
}

TEST_F(ProgressHUDTest, TouchesBlockedUnlessInteractionIsOff) {
  auto hud = ProgressHUD::showHUDAddedTo_animated(window, true);
  layOut();
  auto refused = driver.tap(button);
  EXPECT_FALSE(refused.delivered);
  EXPECT_NE(refused.reason.find("covered"), std::string::npos) << refused.reason;
  EXPECT_EQ(taps, 0);

  hud->setUserInteractionEnabled(false);
  EXPECT_TRUE(driver.tap(button).delivered);
  EXPECT_EQ(taps, 1);
  // A tap right on the panel also reaches what is below it.
  EXPECT_EQ(window->tapAtPoint({160, 240}), button);
  EXPECT_EQ(taps, 2);
}

TEST_F(ProgressHUDTest, HidesAfterTheDelayThenLeavesItsHost) {
  auto hud = ProgressHUD::showHUDAddedTo_animated(window, true);
  hud->setMode(ProgressHUDModeText);
  hud->setLabelText("已收藏");
  hud->hide_afterDelay(true, 2.0);

  RunLoop::main().advance(1.99);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_TRUE(driver.isShowing(hud->label()));
  RunLoop::main().advance(0.01);
  // Out of sight as the fade starts; gone from the host once it ends.
  EXPECT_FALSE(hud->isShowing());
  EXPECT_FALSE(driver.isShowing(hud->label()));
  EXPECT_TRUE(ProgressHUD::visibleHUDs().empty());
  RunLoop::main().advance(0.3);
  EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, DelayedHideRunsWhileTheUserDrags) {
  auto hud = ProgressHUD::showHUDAddedTo_animated(window, false);
  hud->hide_afterDelay(false, 1.0);
  RunLoop::main().setMode(RunLoopMode::Tracking);
  RunLoop::main().advance(1.0);
  RunLoop::main().setMode(RunLoopMode::Default);
  EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, KeptWhenNotRemovedOnHideAndShownAgainBeforeTheFadeEnds) {
  auto hud = ProgressHUD::HUDWithView(window);
  window->addSubview(hud);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_EQ(hud->alpha(), 0);  // nothing shows before show

  hud->show(false);
  hud->hide(false);
  EXPECT_EQ(hud->superview(), window);  // not removed by default
  EXPECT_EQ(hud->alpha(), 0);

  // A show during the fade-out wins over the fade's end.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(false);
  hud->hide(true);
  hud->show(true);
  RunLoop::main().advance(1.0);
  EXPECT_EQ(hud->superview(), window);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->alpha(), 1);

  // A hide cancels a pending delayed hide: a later show is not cut short.
  hud->hide_afterDelay(false, 0.5);
  hud->hide(false);
  auto again = ProgressHUD::showHUDAddedTo_animated(window, false);
  RunLoop::main().advance(1.0);
  EXPECT_TRUE(again->isShowing());
}

TEST_F(ProgressHUDTest, HideAllRemovesEveryOverlayDirectlyOnTheView) {
  auto first = ProgressHUD::showHUDAddedTo_animated(window, true);
  auto second = ProgressHUD::showHUDAddedTo_animated(window, true);
  auto inner = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  window->addSubview(inner);
  auto nested = ProgressHUD::showHUDAddedTo_animated(inner, true);

  EXPECT_EQ(ProgressHUD::HUDForView(window), second);
  EXPECT_EQ(ProgressHUD::allHUDsForView(window).size(), 2u);
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView_animated(window, true), 2);
  RunLoop::main().advance(0.3);  // the fade
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_EQ(nested->superview(), inner);  // on another view: untouched

  EXPECT_EQ(ProgressHUD::hideAllHUDsForView_animated(window, true), 0);
  EXPECT_TRUE(ProgressHUD::hideHUDForView_animated(inner, false));
  EXPECT_EQ(nested->superview(), nullptr);
  EXPECT_FALSE(ProgressHUD::hideHUDForView_animated(inner, false));
  EXPECT_EQ(ProgressHUD::showHUDAddedTo_animated(nullptr, true), nullptr);
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView_animated(nullptr, true), 0);
}

TEST_F(ProgressHUDTest, AnOverlayGoneBeforeItsDelayedHideIsForgotten) {
  std::weak_ptr<ProgressHUD> gone;
  {
    auto host = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto hud = ProgressHUD::showHUDAddedTo_animated(host, true);
    hud->hide_afterDelay(true, 1.0);
    gone = hud;
  }  // host and overlay released here
  EXPECT_TRUE(gone.expired()) << "the delayed hide does not keep the overlay";
  RunLoop::main().advance(2.0);
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u) << "nothing is left waiting for it";
}

TEST_F(ProgressHUDTest, RecordsWhatShowsAcrossWindows) {
  auto wheel = ProgressHUD::showHUDAddedTo_animated(window, true);
  auto toast = ProgressHUD::showHUDAddedTo_animated(window, true);
  toast->setMode(ProgressHUDModeText);
  toast->setLabelText("");
  toast->setDetailsLabelText("未知错误");

  // An overlay on a hidden view, or one not in a window, shows nothing.
  auto hiddenHost = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
  window->addSubview(hiddenHost);
  hiddenHost->setHidden(true);
  ProgressHUD::showHUDAddedTo_animated(hiddenHost, false);
  auto detached = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
  ProgressHUD::showHUDAddedTo_animated(detached, false);

  auto front = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  front->setWindowLevel(UIWindowLevelAlert);
  front->makeKeyAndVisible();
  auto custom = ProgressHUD::showHUDAddedTo_animated(front, false);
  custom->setMode(ProgressHUDModeCustomView);
  custom->setLabelText("完成");

  const auto visible = ProgressHUD::visibleHUDs();
  ASSERT_EQ(visible.size(), 3u);
  EXPECT_EQ(visible[0], wheel);
  EXPECT_EQ(visible[1], toast);
  EXPECT_EQ(visible[2], custom);
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(),
            "ProgressHUD [wheel] \"\"\n"
            "ProgressHUD \"\" \"未知错误\"\n"
            "ProgressHUD [custom] \"完成\"\n");
  EXPECT_NE(toast->description().find("mode = text label = \"\" detail = \"未知错误\""), std::string::npos);
  // The screen dump shows the overlay's texts too.
  EXPECT_NE(driver.dumpScreen().find("\"未知错误\""), std::string::npos);

  wheel->hide(false);
  toast->hide(false);
  custom->hide(false);
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "");
}

}  // namespace
