/*
 * Tests three button types, CustomBarItem, CustomButton and XBNavCustomButton, hosted in the view
 * of a controller that is the root of a 320×568 key window. The fixture resets the test driver and
 * the device before each test and resets the device again afterwards, because the nav-button test
 * changes the system version. The bar-item tests run highlight and select sequences and check
 * which of the three images the icon shows. The icon-button test checks layout and what a press
 * changes. The nav-button tests check how setFrame shifts x by system version, and which touches
 * start tracking.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/CustomBarItem.h"
#include "framework/CustomButton.h"
#include "framework/XBNavCustomButton.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIDevice.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

class ButtonsTest : public OrbentaTest {
 protected:
  // The base SetUp runs first, then the driver and device are reset, so the window below is built
  // on fresh device state.
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    UIDevice::currentDevice()->resetForTesting();
    controller = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // A system version set by a case in NavButtonMovesTowardsTheScreenEdge must not reach the next
    // test, so the device is reset before the base teardown.
    UIDevice::currentDevice()->resetForTesting();
    OrbentaTest::TearDown();
  }

  // Tests compare icon images with EXPECT_EQ on shared_ptr, which compares pointers, so the item
  // must show these very objects it was built with.
  std::shared_ptr<UIImage> normal = UIImage::imageNamed("tabbar_favor");
  std::shared_ptr<UIImage> pressed = UIImage::imageNamed("tabbar_favor_press");
  std::shared_ptr<UIImage> selected = UIImage::imageNamed("tabbar_favor_selected");
  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<UIWindow> window;
  UITestDriver driver;
};

TEST_F(ButtonsTest, BarItemImageFollowsItsStates) {
  enum Op { Highlight, Unhighlight, Select, Deselect };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    bool withSelectedImage;
    int expected;  // 0 none, 1 normal, 2 pressed, 3 selected
  };
  // The item shows no image until a state is set. Unhighlighting shows normal, highlighting shows
  // pressed, selecting shows selected, and deselecting goes back to normal. Once selected, a press
  // and release leaves the pressed image until the next select. With no selected image, selecting
  // leaves the icon empty.
  const Case cases[] = {
      {"nothing until a state is set", {}, true, 0},
      {"released", {Unhighlight}, true, 1},
      {"pressed", {Highlight}, true, 2},
      {"selected", {Select}, true, 3},
      {"deselected", {Select, Deselect}, true, 1},
      {"selected, pressed and released keeps the pressed image", {Select, Highlight, Unhighlight}, true, 2},
      {"then selected again", {Select, Highlight, Unhighlight, Select}, true, 3},
      {"pressed and released unselected", {Highlight, Unhighlight}, true, 1},
      {"selected without a selected image", {Select}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh item for each case, so no case inherits state. The last argument becomes the tag
    // checked next.
    auto item = std::make_shared<CustomBarItem>(CGRectMake(0, 0, 80, 49), normal, pressed,
                                                c.withSelectedImage ? selected : nullptr, 3);
    EXPECT_EQ(item->tag(), 3);
    for (Op op : c.ops) {
      if (op == Highlight) item->setHighlighted(true);
      if (op == Unhighlight) item->setHighlighted(false);
      if (op == Select) item->setSelected(true);
      if (op == Deselect) item->setSelected(false);
    }
    // Turns the expected code into the image to compare; for example, "pressed" expects 2, which
    // picks pressed.
    const std::shared_ptr<UIImage> images[] = {nullptr, normal, pressed, selected};
    EXPECT_EQ(item->icon()->image(), images[c.expected]);
  }
}

// Selected before the tap, so this also checks that a press after selection ends on the pressed
// image.
TEST_F(ButtonsTest, BarItemIconFillsItAndATapPressesIt) {
  auto item = std::make_shared<CustomBarItem>(CGRectMake(20, 400, 80, 49), normal, pressed, selected, 1);
  controller->view()->addSubview(item);
  item->setHighlighted(false);
  item->setSelected(true);
  int taps = 0;
  item->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const UITargetAction::Sender&) { ++taps; }),
                                         UIControlEventTouchUpInside);
  item->layoutIfNeeded();
  // The icon fills the item's whole 80×49 bounds, with aspect fit.
  EXPECT_EQ(item->icon()->frame(), CGRectMake(0, 0, 80, 49));
  EXPECT_EQ(item->icon()->contentMode(), UIViewContentModeScaleAspectFit);
  // ASSERT, because the tap count and image checks mean nothing if the tap was not delivered.
  ASSERT_TRUE(driver.tap(item));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(item->icon()->image(), pressed);  // still selected: the pressed image stays
}

// The layout is checked before any press. The icon is a 70×70 square inset 5 points. The label
// shares the icon's x and width, and its bottom is the button's 110-point height.
TEST_F(ButtonsTest, IconButtonShowsItsIconAfterTheFirstPress) {
  auto button = std::make_shared<CustomButton>(CGRectMake(0, 100, 80, 110), "分享", normal, pressed);
  controller->view()->addSubview(button);
  button->layoutIfNeeded();
  EXPECT_EQ(button->lb()->text(), "分享");
  // The icon has no image until the first highlight change.
  EXPECT_FALSE(button->icon()->image());
  EXPECT_EQ(button->icon()->frame(), CGRectMake(5, 5, 70, 70));
  const CGRect label = button->lb()->frame();
  EXPECT_EQ(label.origin.x, 5);
  EXPECT_EQ(label.size.width, 70);
  EXPECT_EQ(CGRectGetMaxY(label), 110);

  button->setHighlighted(true);
  EXPECT_EQ(button->icon()->image(), pressed);
  // A press turns the text grey (140,140,140); the release turns it white again.
  EXPECT_TRUE(UIColorEqual(button->lb()->textColor(), UIColorRGB255(140, 140, 140)));
  button->setHighlighted(false);
  EXPECT_EQ(button->icon()->image(), normal);
  EXPECT_TRUE(UIColorEqual(button->lb()->textColor(), UIColor::whiteColor()));
  // Selecting does not switch to another image: the normal one stays.
  button->setSelected(true);
  EXPECT_EQ(button->icon()->image(), normal);
  button->updateTitle("评论");
  EXPECT_EQ(button->lb()->text(), "评论");
}

TEST_F(ButtonsTest, NavButtonMovesTowardsTheScreenEdge) {
  struct Case {
    const char* name;
    const char* systemVersion;
    double currentX, newX, appliedX;
  };
  // A button counts as left or right by where it already is in the 320-wide bar. On systems 7 and
  // 8.1 the new x moves 16 points outward (300→316, 10→−6); on system 6 it moves 5 (300→305,
  // 20→15). The last case is right-side because the old x was 300, so the new x 10 is pushed right
  // to 26.
  const Case cases[] = {
      {"right button, system 7", "7.0", 300, 300, 316},
      {"left button, system 7", "7.0", 10, 10, -6},
      {"right button, system 8.1", "8.1", 250, 250, 266},
      {"right button, system 6", "6.1", 300, 300, 305},
      {"left button, system 6", "6.1", 10, 20, 15},
      {"decided on the frame before the change", "7.0", 300, 10, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIDevice::currentDevice()->setSystemVersion(c.systemVersion);
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
    auto button = std::make_shared<XBNavCustomButton>(CGRectMake(c.currentX, 2, 40, 40));
    bar->addSubview(button);
    // The constructor's frame is not shifted; only setFrame applies the shift.
    EXPECT_EQ(button->frame().origin.x, c.currentX);
    button->setFrame(CGRectMake(c.newX, 2, 40, 40));
    EXPECT_EQ(button->frame(), CGRectMake(c.appliedX, 2, 40, 40));
  }
}

TEST_F(ButtonsTest, NavButtonTracksOnlyTouchesBeginningInItsRectangle) {
  auto button = std::make_shared<XBNavCustomButton>(CGRectMake(0, 0, 80, 40));
  // Only the left 60 of the 80 points take touches.
  EXPECT_EQ(button->touchRect(), CGRectMake(0, 0, 60, 40));
  EXPECT_TRUE(button->isExclusiveTouch());
  controller->view()->addSubview(button);
  // Calls the base setFrame, so no edge shift applies and the button sits exactly at (100,200).
  button->UIButton::setFrame(CGRectMake(100, 200, 80, 40));
  int taps = 0;
  button->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const UITargetAction::Sender&) { ++taps; }),
                                           UIControlEventTouchUpInside);

  // Local x 70 is outside the 60-point touch rectangle, so the touch does not highlight or tap.
  auto outside = window->beginTouchAtPoint(CGPointMake(170, 210));  // (70, 10) in the button
  ASSERT_TRUE(outside);
  EXPECT_FALSE(button->isHighlighted());
  window->endTouch(outside);
  EXPECT_EQ(taps, 0);

  auto inside = window->beginTouchAtPoint(CGPointMake(130, 210));  // (30, 10)
  ASSERT_TRUE(inside);
  EXPECT_TRUE(button->isHighlighted());
  window->endTouch(inside);
  EXPECT_EQ(taps, 1);
}

}  // namespace
