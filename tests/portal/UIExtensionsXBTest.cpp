// The palette, view frame edges, hexadecimal colours, the image-right
// button, the separator line and the image helpers.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/UIButton+XB.h"
#include "portal/UIColor+QELA.h"
#include "portal/UIColor+XB.h"
#include "portal/UIHelper.h"
#include "portal/UIImage+XB.h"
#include "portal/UIView+XB.h"
#include "driver/UITestDriver.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

namespace {

class UIExtensionsXBTest : public ::testing::Test {
 protected:
  // Resets shared UI state on both sides of each test.
  void SetUp() override { UITestDriver::resetAll(); }
  void TearDown() override { UITestDriver::resetAll(); }
};

// Components are scaled to 0 to 255 and compared within 1e-9, so each expected value must be an
// exact byte, and full opacity is required. ASSERT_NE in this void helper only returns from the
// helper, so the caller's checks go on.
void expectRGB(const std::shared_ptr<UIColor>& color, int red, int green, int blue) {
  ASSERT_NE(color, nullptr);
  EXPECT_NEAR(color->red() * 255, red, 1e-9);
  EXPECT_NEAR(color->green() * 255, green, 1e-9);
  EXPECT_NEAR(color->blue() * 255, blue, 1e-9);
  EXPECT_EQ(color->alpha(), 1.0);
}

TEST_F(UIExtensionsXBTest, Palette) {
  struct Case {
    const char* name;
    std::shared_ptr<UIColor> color;
    int red, green, blue;
  };
  const Case cases[] = {
      {"mainColor", UIColor_QELA::mainColor(), 252, 134, 26},
      {"bgSegmentGrayColor", UIColor_QELA::bgSegmentGrayColor(), 250, 250, 250},
      {"bgGrayColor", UIColor_QELA::bgGrayColor(), 245, 245, 245},
      {"sliderRedColor", UIColor_QELA::sliderRedColor(), 222, 75, 75},
      {"sliderGrayColor", UIColor_QELA::sliderGrayColor(), 40, 40, 40},
      {"sliderGrayColor2", UIColor_QELA::sliderGrayColor2(), 100, 100, 100},
      {"navButtonBlueColor", UIColor_QELA::navButtonBlueColor(), 157, 188, 253},
      {"segmentIndicatorColor", UIColor_QELA::segmentIndicatorColor(), 90, 176, 235},
      {"buttonBackColor", UIColor_QELA::buttonBackColor(), 30, 177, 246},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRGB(c.color, c.red, c.green, c.blue);
  }
  // A pointer comparison: each call builds a new colour object, so callers must compare
  // components, not pointers.
  EXPECT_NE(UIColor_QELA::mainColor(), UIColor_QELA::mainColor());  // a new colour each call
}

TEST_F(UIExtensionsXBTest, FrameEdgesRead) {
  auto view = std::make_shared<UIView>(CGRectMake(10, 20, 100, 50));
  EXPECT_EQ(UIView_XB::left(view), 10);
  EXPECT_EQ(UIView_XB::top(view), 20);
  EXPECT_EQ(UIView_XB::right(view), 110);
  EXPECT_EQ(UIView_XB::bottom(view), 70);
  EXPECT_EQ(UIView_XB::width(view), 100);
  EXPECT_EQ(UIView_XB::height(view), 50);
  // Centres are origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_EQ(UIView_XB::centerX(view), 60);
  EXPECT_EQ(UIView_XB::centerY(view), 45);
  EXPECT_EQ(UIView_XB::origin(view), (CGPoint{10, 20}));
  EXPECT_EQ(UIView_XB::size(view), (CGSize{100, 50}));
  EXPECT_EQ(UIView_XB::rightX(view), 110);
  EXPECT_EQ(UIView_XB::bottomY(view), 70);

  // A transformed view: the plain family reads the frame (the bounding box),
  // the X/Y family adds the untransformed bounds size to the frame's origin.
  view->setTransform({2, 0, 0, 2, 0, 0});
  EXPECT_EQ(view->frame(), CGRectMake(-40, -5, 200, 100));
  EXPECT_EQ(UIView_XB::width(view), 200);
  // right is the frame's maxX: −40 + 200 = 160.
  EXPECT_EQ(UIView_XB::right(view), 160);
  EXPECT_EQ(UIView_XB::leftX(view), -40);
  EXPECT_EQ(UIView_XB::topY(view), -5);
  // rightX is the frame's x plus the bounds width, −40 + 100 = 60; bottomY is −5 + 50 = 45.
  EXPECT_EQ(UIView_XB::rightX(view), 60);
  EXPECT_EQ(UIView_XB::bottomY(view), 45);

  // An absent view reads zero; writes do nothing.
  std::shared_ptr<UIView> none;
  EXPECT_EQ(UIView_XB::right(none), 0);
  // A write to a null view must return without effect.
  UIView_XB::setWidth(none, 5);
  EXPECT_EQ(UIView_XB::viewController(none), nullptr);
}

TEST_F(UIExtensionsXBTest, FrameEdgesWritten) {
  struct Case {
    const char* name;
    std::function<void(UIView*)> write;
    CGRect frame;
  };
  // Each setter starts from the frame 10, 20, 100, 50. Edge setters move the view and keep its
  // size: setRight(300) puts x at 300 − 100 = 200, and setCenterX(160) gives 160 − 50 = 110.
  const Case cases[] = {
      {"left", [](UIView* v) { UIView_XB::setLeft(v, 5); }, CGRectMake(5, 20, 100, 50)},
      {"top", [](UIView* v) { UIView_XB::setTop(v, 7); }, CGRectMake(10, 7, 100, 50)},
      {"right", [](UIView* v) { UIView_XB::setRight(v, 300); }, CGRectMake(200, 20, 100, 50)},
      {"bottom", [](UIView* v) { UIView_XB::setBottom(v, 300); }, CGRectMake(10, 250, 100, 50)},
      {"width", [](UIView* v) { UIView_XB::setWidth(v, 30); }, CGRectMake(10, 20, 30, 50)},
      {"height", [](UIView* v) { UIView_XB::setHeight(v, 30); }, CGRectMake(10, 20, 100, 30)},
      {"centerX", [](UIView* v) { UIView_XB::setCenterX(v, 160); }, CGRectMake(110, 20, 100, 50)},
      {"centerY", [](UIView* v) { UIView_XB::setCenterY(v, 100); }, CGRectMake(10, 75, 100, 50)},
      {"origin",
       [](UIView* v) {
         UIView_XB::setOrigin(v, {1, 2});
       },
       CGRectMake(1, 2, 100, 50)},
      {"size",
       [](UIView* v) {
         UIView_XB::setSize(v, {3, 4});
       },
       CGRectMake(10, 20, 3, 4)},
      {"leftX", [](UIView* v) { UIView_XB::setLeftX(v, 0); }, CGRectMake(0, 20, 100, 50)},
      {"topY", [](UIView* v) { UIView_XB::setTopY(v, 0); }, CGRectMake(10, 0, 100, 50)},
      {"rightX", [](UIView* v) { UIView_XB::setRightX(v, 320); }, CGRectMake(220, 20, 100, 50)},
      {"bottomY", [](UIView* v) { UIView_XB::setBottomY(v, 480); }, CGRectMake(10, 430, 100, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<UIView>(CGRectMake(10, 20, 100, 50));
    // The setters take a raw pointer, while the readers above take a shared_ptr.
    c.write(view.get());
    EXPECT_EQ(view->frame(), c.frame);
  }
}

TEST_F(UIExtensionsXBTest, ViewControllerAndRemovingSubviews) {
  auto parent = std::make_shared<UIViewController>();
  auto child = std::make_shared<UIViewController>();
  parent->addChildViewController(child);
  parent->view()->addSubview(child->view());
  auto inner = std::make_shared<UIView>();
  auto deepest = std::make_shared<UIView>();
  child->view()->addSubview(inner);
  inner->addSubview(deepest);

  EXPECT_EQ(UIView_XB::viewController(deepest), child);
  EXPECT_EQ(UIView_XB::viewController(inner), child);
  // The walk starts at the superview: a root view finds the controller above its own.
  EXPECT_EQ(UIView_XB::viewController(child->view()), parent);
  // The parent's root view has no superview, so no controller is found.
  EXPECT_EQ(UIView_XB::viewController(parent->view()), nullptr);

  auto a = std::make_shared<UIView>(), b = std::make_shared<UIView>();
  inner->addSubview(a);
  inner->addSubview(b);
  // The three direct subviews, deepest, a and b, are all detached.
  UIView_XB::removeAllSubviews(inner);
  EXPECT_TRUE(inner->subviews().empty());
  EXPECT_EQ(deepest->superview(), nullptr);
  EXPECT_EQ(b->superview(), nullptr);
}

TEST_F(UIExtensionsXBTest, ColoursFromHexText) {
  struct Case {
    const char* text;
    std::optional<std::array<int, 3>> rgb;
  };
  // Text is an optional "#" then three or six hex digits; a three-digit form repeats each digit,
  // so "8" reads as 0x88 = 136 = 8 × 17. Any other length gives nullptr.
  const Case cases[] = {
      {"#FC861A", std::array{252, 134, 26}},
      {"fc861a", std::array{252, 134, 26}},
      {"FFF", std::array{255, 255, 255}},
      {"#08f", std::array{0, 8 * 17, 255}},
      {"ZZ861A", std::array{0, 134, 26}},  // an unreadable part counts as 0
      {"F", std::nullopt},
      {"FFFF", std::nullopt},
      {"#FC861AB", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"##FFF", std::nullopt},  // only one "#" is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto color = UIColor_XB::colorWithHexString(c.text);
    if (!c.rgb) {
      EXPECT_EQ(color, nullptr);
      continue;
    }
    expectRGB(color, (*c.rgb)[0], (*c.rgb)[1], (*c.rgb)[2]);
  }
  // Three characters, whatever their bytes: a three-character Chinese text
  // is the right length and reads as black.
  expectRGB(UIColor_XB::colorWithHexString("红绿蓝"), 0, 0, 0);
}

TEST_F(UIExtensionsXBTest, HexTextOfColours) {
  EXPECT_EQ(UIColor_XB::hexString(UIColor_XB::colorWithHexString("#FC861A")), "fc861a");
  EXPECT_EQ(UIColor_XB::hexString(UIColor_QELA::buttonBackColor()), "1eb1f6");
  // The alpha of 0.3 does not appear in the six-digit text.
  EXPECT_EQ(UIColor_XB::hexString(UIColor::colorWithWhite_alpha(0.5, 0.3)), "7f7f7f");  // 127.5 truncated
  EXPECT_EQ(UIColor_XB::hexString(UIColor::whiteColor()), "ffffff");
  EXPECT_EQ(UIColor_XB::hexString(nullptr), std::nullopt);
  auto tile = UIImage::imageWithSolidColor(UIColor::redColor(), {2, 2});
  // A pattern colour gives no RGB text, so the result is nullopt.
  EXPECT_EQ(UIColor_XB::hexString(UIColor::colorWithPatternImage(tile)), std::nullopt);

  // Fifty draws must each stay in the unit range with full alpha.
  for (int i = 0; i < 50; ++i) {
    auto color = UIColor_XB::randomColor();
    for (double component : {color->red(), color->green(), color->blue()}) {
      EXPECT_GE(component, 0);
      EXPECT_LE(component, 1);
    }
    EXPECT_EQ(color->alpha(), 1);
  }
}

TEST_F(UIExtensionsXBTest, ButtonImageMovesRightOfItsTitle) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setTitle_forState("分享", UIControlStateNormal);
  button->setImage_forState(UIImage::imageWithSolidColor(UIColor::redColor(), {20, 20}), UIControlStateNormal);
  button->sizeToFit();
  button->layoutIfNeeded();
  // Precondition: by default the image sits left of the title.
  ASSERT_LT(button->imageView()->frame().origin.x, button->titleLabel()->frame().origin.x);  // image first

  // Swaps the two with edge insets: the title shifts left by the image width (20) and the image
  // right by the title width, with equal and opposite right insets so the fitted width stays title
  // width + 20.
  UIButton_XB::moveImageToRightSide(button);
  button->layoutIfNeeded();
  const CGRect title = button->titleLabel()->frame();
  const CGRect image = button->imageView()->frame();
  EXPECT_EQ(button->frame().size.width, title.size.width + 20);  // sized to fit
  EXPECT_NEAR(title.origin.x, 0, 0.5);
  EXPECT_NEAR(image.origin.x, title.size.width, 0.5);
  EXPECT_EQ(button->titleEdgeInsets(), UIEdgeInsetsMake(0, -20, 0, 20));
  EXPECT_EQ(button->imageEdgeInsets(), UIEdgeInsetsMake(0, title.size.width, 0, -title.size.width));
  // A null button is ignored.
  UIButton_XB::moveImageToRightSide(nullptr);
}

TEST_F(UIExtensionsXBTest, SeparatorLine) {
  // The line's width follows the screen's application frame, so the screen size is set first.
  UIScreen::mainScreen()->setSize({375, 667});
  auto line = UIHelper::separatorLine();
  EXPECT_EQ(line->frame(), CGRectMake(0, 0, UIScreen::mainScreen()->applicationFrame().size.width, 0.5));
  EXPECT_EQ(line->frame().size.width, 375);
  expectRGB(line->backgroundColor(), 205, 205, 205);
  // Each call makes a new view.
  EXPECT_NE(UIHelper::separatorLine(), line);
}

TEST_F(UIExtensionsXBTest, SolidImagesAndBitmapContexts) {
  // Fractional sizes are floored to whole pixels: 10.7 by 3.2 gives 10 by 3. The pixel 0xFFFC861A
  // is alpha FF followed by the bytes 252, 134, 26.
  auto image = UIImage_XB::imageWithColor_size(UIColorRGB255(252, 134, 26), {10.7, 3.2});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 10);
  EXPECT_EQ(image->pixelHeight(), 3);
  EXPECT_EQ(image->scale(), 1.0);
  EXPECT_EQ(image->pixelAt(0, 0), 0xFFFC861Au);
  EXPECT_EQ(image->pixelAt(9, 2), 0xFFFC861Au);
  EXPECT_EQ(UIImage_XB::imageWithColor_size(UIColor::redColor(), {0.9, 10}), nullptr);  // no whole pixel

  // The same flooring: 10.9 by 5.5 gives a 10 by 5 context.
  auto context = UIImage_XB::ARGBBitmapContextWithSize({10.9, 5.5});
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->pixelWidth(), 10);
  EXPECT_EQ(context->pixelHeight(), 5);
  auto empty = UIImage_XB::imageWithBitmapContext(context);
  ASSERT_NE(empty, nullptr);
  // The top byte is alpha: a new context starts fully transparent.
  EXPECT_EQ(empty->pixelAt(0, 0) >> 24, 0u);  // transparent
  EXPECT_EQ(UIImage_XB::imageWithBitmapContext(nullptr), nullptr);
}

TEST_F(UIExtensionsXBTest, FitAndFillSizes) {
  struct Case {
    const char* name;
    CGSize size, box, fit, fill;
  };
  // Orientation picks the rule. A landscape size fits by shrinking to the box width only when
  // wider (800 by 200 gives 400 by 100, 200 by 100 stays) and fills by matching the box height
  // (200 by 100 gives 600 by 300). A portrait size fits by matching the box height (100 by 200
  // gives 150 by 300) and fills by shrinking to the box width only when wider (600 by 800 gives
  // 400 by 533.33). A square matches the box height in both.
  const Case cases[] = {
      {"landscape inside the box", {200, 100}, {400, 300}, {200, 100}, {600, 300}},
      {"portrait enlarged to the box's height", {100, 200}, {400, 300}, {150, 300}, {100, 200}},
      {"landscape wider than the box", {800, 200}, {400, 300}, {400, 100}, {1200, 300}},
      {"portrait wider than the box", {600, 800}, {400, 300}, {225, 300}, {400, 533.3333333333334}},
      {"square", {50, 50}, {400, 300}, {300, 300}, {300, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CGSize fit = UIImage_XB::size_scaleFitSize(c.size, c.box);
    const CGSize fill = UIImage_XB::size_scaleFillSize(c.size, c.box);
    EXPECT_NEAR(fit.width, c.fit.width, 1e-9);
    EXPECT_NEAR(fit.height, c.fit.height, 1e-9);
    EXPECT_NEAR(fill.width, c.fill.width, 1e-9);
    EXPECT_NEAR(fill.height, c.fill.height, 1e-9);
  }

  auto portrait = std::make_shared<UIImage>(100, 200, std::vector<uint32_t>(20000, 0xFF0000FFu), 1.0);
  // The 100 by 200 image fits 400 by 300 as 150 by 300, as in the table, and its centre pixel
  // keeps the source colour.
  auto fitted = UIImage_XB::imageScaleToFitSize(portrait, {400, 300});
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->size(), (CGSize{150, 300}));
  EXPECT_EQ(fitted->scale(), 1.0);
  EXPECT_EQ(fitted->pixelAt(75, 150), 0xFF0000FFu);
  // Filling 50 by 300: the portrait is wider than 50, so its width becomes 50 and its height 100.
  auto filled = UIImage_XB::imageScaleToFillSize(portrait, {50, 300});
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->size(), (CGSize{50, 100}));
  EXPECT_EQ(UIImage_XB::imageScaleToFitSize(nullptr, {10, 10}), nullptr);
  // A zero box gives nullptr rather than an empty image.
  EXPECT_EQ(UIImage_XB::imageScaleToFitSize(portrait, {0, 0}), nullptr);
}

}  // namespace
