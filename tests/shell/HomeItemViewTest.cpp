/*
 * Checks that a home grid item built with a title, a normal picture and a pressed picture shows no
 * picture until setHighlighted is first called. It lays its icon out as a square at the top with
 * the label along the bottom edge, and shows the pressed picture only while a touch is down. The
 * fixture resets the shared UI test driver before and after each test, so no touch state carries
 * from one test to the next.
 */
#include <memory>

#include <gtest/gtest.h>

#include "graphics/UIImage.h"
#include "shell/HomeItemView.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"
#include "uikit/UIScreen.h"

namespace {

class HomeItemViewTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    // The base set-up runs first, then the driver's shared state is cleared; tear-down clears it
    // again before the base tear-down.
    UITestDriver::resetAll();
  }
  void TearDown() override {
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  UITestDriver driver;
};

TEST_F(HomeItemViewTest, IconTakesAPictureOnlyFromTheHighlightAndFollowsThePress) {
  auto normal = UIImage::imageNamed("main_zhibo.png");
  auto pressed = UIImage::imageNamed("main_more.png");
  auto item = std::make_shared<HomeItemView>(CGRectMake(20, 40, 41, 61), "直播", normal, pressed);
  EXPECT_EQ(item->lb()->text(), "直播");
  EXPECT_FALSE(item->icon()->image());  // set, but never highlighted

  auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  window->addSubview(item);
  window->makeKeyAndVisible();
  item->layoutIfNeeded();
  // The icon is a square as wide as the item: a 41-wide item gives 0,0,41,41, and the label spans
  // the same 41 points with its bottom edge at the item's height of 61.
  EXPECT_EQ(item->icon()->frame(), CGRectMake(0, 0, 41, 41));
  EXPECT_EQ(item->lb()->frame().origin.x, 0);
  EXPECT_EQ(item->lb()->frame().size.width, 41);
  EXPECT_DOUBLE_EQ(item->lb()->frame().origin.y + item->lb()->frame().size.height, 61);

  // Calling setHighlighted, even with false, is what first gives the icon its normal picture.
  item->setHighlighted(false);
  EXPECT_EQ(item->icon()->image(), normal);
  bool tapped = false;
  item->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) {
                                           // While the finger is down the pressed picture shows.
                                           tapped = true;
                                         }),
                                         UIControlEventTouchDown);
  // This second handler runs on the same touch-down and checks the picture while the finger is
  // still down; the first handler only records that the event fired.
  item->addTargetAction_forControlEvents(
      UITargetAction::makeBlock([&](const auto&) { EXPECT_EQ(item->icon()->image(), pressed); }),
      UIControlEventTouchDown);
  ASSERT_TRUE(driver.tap(item));
  EXPECT_TRUE(tapped);
  // Once the tap ends, the icon is back to the normal picture.
  EXPECT_EQ(item->icon()->image(), normal);
}

}  // namespace
