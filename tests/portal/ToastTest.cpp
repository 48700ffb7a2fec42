// Toasts: where they go, how they look, what an error toast says, and how
// long they stay without blocking the screen beneath.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ProgressHUD.h"
#include "portal/FCUtil.h"
#include "driver/UITestDriver.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIApplicationDelegate.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

// A delegate that holds the main window, as the application's does.
class WindowDelegate : public UIApplicationDelegate {
 public:
  // Toast code reads the window through this override; tests assign window_ directly to give the
  // delegate a window or take it away.
  const std::shared_ptr<UIWindow>& window() const override { return window_; }
  std::shared_ptr<UIWindow> window_;
};

class ToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UITestDriver::resetAll();
    // A fresh delegate per test, set on the shared application, so toasts find the window that
    // makeMainWindow builds.
    delegate = std::make_shared<WindowDelegate>();
    UIApplication::sharedApplication()->setDelegate(delegate);
  }
  void TearDown() override { UITestDriver::resetAll(); }

  // Makes the delegate's window with a button in its middle.
  void makeMainWindow() {
    delegate->window_ = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    delegate->window_->makeKeyAndVisible();
    // The frame 110, 264, 100, 40 puts the button's centre at (160, 284), the window's centre, so
    // it lies under any centred toast; the tap checks rely on that.
    button = std::make_shared<UIButton>(CGRectMake(110, 264, 100, 40));
    button->setTitle_forState("收藏", UIControlStateNormal);
    // Counts taps that reach the button, so tests can show touches passing through a toast above
    // it.
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([this](const auto&) { ++taps; }),
                                             UIControlEventTouchUpInside);
    delegate->window_->addSubview(button);
  }

  static std::vector<std::shared_ptr<ProgressHUD>> toastsOn(const std::shared_ptr<UIView>& view) {
    return ProgressHUD::allHUDsForView(view);
  }

  UITestDriver driver;
  std::shared_ptr<WindowDelegate> delegate;
  std::shared_ptr<UIButton> button;
  int taps = 0;
};

TEST_F(ToastTest, TopInfoLooksAsTheScreensExpect) {
  makeMainWindow();
  FCUtil::showTopInfo("收藏成功");
  // Lays out pending views so the label frame read below is final.
  UIView::layoutAllPendingViews();

  auto toasts = toastsOn(delegate->window_);
  ASSERT_EQ(toasts.size(), 1u);
  const auto& toast = toasts[0];
  EXPECT_EQ(toast->mode(), ProgressHUDModeText);
  EXPECT_EQ(toast->opacity(), 0.8);
  EXPECT_TRUE(UIColorEqual(toast->panelView()->backgroundColor(), UIColor::colorWithWhite_alpha(0, 0.8)));
  EXPECT_FALSE(toast->isUserInteractionEnabled());
  EXPECT_TRUE(toast->removeFromSuperViewOnHide());
  EXPECT_EQ(toast->labelText(), "收藏成功");
  EXPECT_EQ(toast->detailsLabelText(), "");
  EXPECT_EQ(toast->labelFont()->pointSize(), 14);
  EXPECT_FALSE(toast->labelFont()->isBold());
  EXPECT_EQ(toast->indicator()->superview(), nullptr);  // no wheel
  // The message stands centred on the window.
  const CGRect label = toast->label()->convertRect_toView(toast->label()->bounds(), nullptr);
  EXPECT_NEAR(CGRectGetMidX(label), 160, 1);
  EXPECT_NEAR(CGRectGetMidY(label), 284, 1);
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "ProgressHUD \"收藏成功\"\n");
}

TEST_F(ToastTest, ErrorToastShowsTheChosenMessageUnderAnEmptyTitle) {
  makeMainWindow();
  struct Case {
    const char* name;
    std::shared_ptr<NSError> error;
    const char* shown;
  };
  // The shown text is the error's description, else the first other detail value when the
  // description is empty, else the fallback "未知错误"; a null error also gives the fallback.
  const Case cases[] = {
      {"no error", nullptr, "未知错误"},
      {"the description", NSError::withDescription("XBWebRequestErrorDomain", 5, "Response Param Error[用户名已存在]"),
       "Response Param Error[用户名已存在]"},
      {"empty description, first detail value",
       NSError::errorWithDomain("D", 1, {{NSLocalizedDescriptionKey, ""}, {"msg", "网络不可用"}}), "网络不可用"},
      {"no details", NSError::errorWithDomain("D", 1), "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FCUtil::showErrorInfo(c.error);
    driver.turn();  // lays the overlay out
    auto toast = ProgressHUD::HUDForView(delegate->window_);
    ASSERT_NE(toast, nullptr);
    // The title stays empty; the message goes in the details label.
    EXPECT_EQ(toast->labelText(), "");
    EXPECT_EQ(toast->detailsLabelText(), c.shown);
    EXPECT_EQ(toast->detailsLabelFont()->pointSize(), 14);
    EXPECT_FALSE(toast->detailsLabelFont()->isBold());
    EXPECT_TRUE(driver.isShowing(toast->detailsLabel()));
    EXPECT_FALSE(toast->isUserInteractionEnabled());
    // Hidden without animation so the next case finds only its own toast through HUDForView.
    ProgressHUD::hideAllHUDsForView_animated(delegate->window_, false);
  }
}

TEST_F(ToastTest, ToastsStackStayTwoSecondsAndLetTapsThrough) {
  makeMainWindow();
  FCUtil::showTopInfo("第一条");
  // The second toast comes half a second after the first, so their two-second lifetimes end at 2.0
  // and 2.5 seconds on the run loop clock.
  RunLoop::main().advance(0.5);
  FCUtil::showTopInfo("第二条");
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "ProgressHUD \"第一条\"\nProgressHUD \"第二条\"\n");

  // The screen beneath keeps taking taps while both show.
  EXPECT_TRUE(driver.tapText("收藏").delivered);
  EXPECT_EQ(taps, 1);

  RunLoop::main().advance(1.49);  // 1.99 s after the first
  EXPECT_EQ(toastsOn(delegate->window_).size(), 2u);
  RunLoop::main().advance(0.01);  // 2.0 s: the first fades
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "ProgressHUD \"第二条\"\n");
  // Once fading, the first toast leaves the visible list and its text is no longer found.
  EXPECT_TRUE(driver.findViewsWithText("第一条").empty());
  RunLoop::main().advance(0.5);  // 2.0 s after the second
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "");
  RunLoop::main().advance(0.3);  // both fades have ended
  EXPECT_TRUE(toastsOn(delegate->window_).empty());
  // With every toast gone the tap still lands, taking the count from 1 to 2.
  EXPECT_TRUE(driver.tapText("收藏").delivered);
  EXPECT_EQ(taps, 2);
}

TEST_F(ToastTest, ToastsGoOnTheDelegatesWindowEvenWhenAnotherIsKey) {
  makeMainWindow();
  // A small window made key after the main one; toasts must still go to the delegate's window.
  auto floating = std::make_shared<UIWindow>(CGRectMake(250, 400, 60, 60));
  floating->makeKeyAndVisible();
  ASSERT_TRUE(floating->isKeyWindow());

  FCUtil::showTopInfo("已关注");
  EXPECT_EQ(toastsOn(delegate->window_).size(), 1u);
  EXPECT_TRUE(toastsOn(floating).empty());

  // A delegate that holds no window: the key window serves.
  delegate->window_ = nullptr;
  FCUtil::showTopInfo("无主窗口");
  ASSERT_EQ(toastsOn(floating).size(), 1u);
  EXPECT_EQ(toastsOn(floating)[0]->labelText(), "无主窗口");
}

TEST_F(ToastTest, NothingWithoutAWindowOrAView) {
  // Before any window exists.
  FCUtil::showTopInfo("太早了");
  FCUtil::showErrorInfo(nullptr);
  UIApplication::sharedApplication()->setDelegate(nullptr);
  FCUtil::showTopInfo("没有代理");
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "");
  // Runs the clock past any toast lifetime before the window is made.
  RunLoop::main().advance(3.0);

  // Without a view, none shows: not on a window that shows, nor on a view in it.
  UIApplication::sharedApplication()->setDelegate(delegate);
  makeMainWindow();
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  delegate->window_->addSubview(view);
  // A null view shows nothing even though a visible window exists: unlike showTopInfo, these calls
  // do not fall back to a window.
  FCUtil::showInfo_onView("x", nullptr);
  FCUtil::showInfo_detail_onView("x", "y", nullptr);
  FCUtil::showInfoWithText_detailText_customImage_delay_onView("x", "y", nullptr, 1.0, nullptr);
  EXPECT_EQ(ProgressHUD::describeVisibleHUDs(), "");
  EXPECT_TRUE(toastsOn(delegate->window_).empty());
  EXPECT_TRUE(toastsOn(view).empty());
  // Given the view, the same toast shows on it.
  FCUtil::showInfo_onView("x", view);
  EXPECT_EQ(toastsOn(view).size(), 1u);
}

TEST_F(ToastTest, PrimitiveOnAViewWithAnImageAndItsOwnDelay) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  auto image = UIImage::imageWithSolidColor(UIColor::whiteColor(), {37, 37});
  // No detail text, an image, and a 0.5 second delay instead of the default.
  FCUtil::showInfoWithText_detailText_customImage_delay_onView("已完成", std::nullopt, image, 0.5, view);
  UIView::layoutAllPendingViews();

  auto toast = ProgressHUD::HUDForView(view);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->mode(), ProgressHUDModeCustomView);
  auto imageView = std::dynamic_pointer_cast<UIImageView>(toast->customView());
  ASSERT_NE(imageView, nullptr);
  EXPECT_EQ(imageView->image(), image);
  EXPECT_EQ(imageView->superview(), toast->panelView());
  // A custom-image toast has a minimum size of 150 by 150, so its panel is at least that large.
  EXPECT_EQ(toast->minSize(), (CGSize{150, 150}));
  EXPECT_GE(toast->panelView()->frame().size.width, 150);
  EXPECT_GE(toast->panelView()->frame().size.height, 150);
  EXPECT_EQ(toast->detailsLabelText(), "");

  // Still showing at 0.49 seconds; 0.01 more reaches the 0.5 delay and a further 0.3 covers the
  // fade, after which the toast has left its view.
  RunLoop::main().advance(0.49);
  EXPECT_TRUE(toast->isShowing());
  RunLoop::main().advance(0.01 + 0.3);
  EXPECT_EQ(toast->superview(), nullptr);
}

}  // namespace
