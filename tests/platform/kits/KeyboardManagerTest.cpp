#include "kits/KeyboardManager.h"

#include <gtest/gtest.h>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/TextAttributeBuilder.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIButton.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

TEST(KeyboardManagerTest, OneSharedSwitchWithItsSettings) {
  KeyboardManager::resetForTesting();
  auto manager = KeyboardManager::sharedManager();
  EXPECT_EQ(manager, KeyboardManager::sharedManager());
  EXPECT_TRUE(manager->isEnabled());
  EXPECT_FALSE(manager->shouldResignOnTouchOutside());
  EXPECT_TRUE(manager->isAutoToolbarEnabled());

  manager->setEnable(false);
  manager->setShouldResignOnTouchOutside(true);
  manager->setEnableAutoToolbar(false);
  EXPECT_FALSE(KeyboardManager::sharedManager()->isEnabled());
  EXPECT_TRUE(KeyboardManager::sharedManager()->shouldResignOnTouchOutside());
  EXPECT_FALSE(KeyboardManager::sharedManager()->isAutoToolbarEnabled());

  KeyboardManager::resetForTesting();
  EXPECT_TRUE(KeyboardManager::sharedManager()->isEnabled());
}

TEST(TextAttributeBuilderTest, PutsTheColourAndTheFontIntoTitleAttributes) {
  auto color = UIColor::colorWithRed_green_blue_alpha(252 / 255.0, 134 / 255.0, 26 / 255.0, 1);
  auto font = UIFont::systemFontOfSize(20);
  NSAttributes attributes = TextAttributeBuilder::attributesWithTextColor_font(color, font);
  EXPECT_EQ(attributes.foregroundColor, color);
  EXPECT_EQ(attributes.font, font);
  EXPECT_EQ(attributes.backgroundColor, nullptr);
  EXPECT_FALSE(attributes.kern.has_value());

  NSAttributes colourOnly = TextAttributeBuilder().textColor(color).attributes();
  EXPECT_EQ(colourOnly.font, nullptr);
  EXPECT_TRUE(TextAttributeBuilder::attributesWithTextColor_font(nullptr, nullptr).empty());
}

namespace {

// A 320 × 480 window whose screen holds a field near the bottom, one near
// the top and a button that still shows when the screen moves up.
class KeyboardManagerMovingTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 480));
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<UIViewController>());
    window->makeKeyAndVisible();
    screen = window->rootViewController()->view();
    lowField = std::make_shared<UITextField>(CGRectMake(10, 430, 200, 30));
    highField = std::make_shared<UITextField>(CGRectMake(10, 20, 200, 30));
    button = std::make_shared<UIButton>(CGRectMake(10, 300, 100, 40));
    button->setTitle_forState(std::string("按钮"), UIControlStateNormal);
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([this](const auto&) { ++taps; }),
                                             UIControlEventTouchUpInside);
    for (auto v : std::vector<std::shared_ptr<UIView>>{lowField, highField, button}) screen->addSubview(v);
    driver.runUntilIdle();
  }
  void TearDown() override {
    lowField.reset();
    highField.reset();
    button.reset();
    screen.reset();
    window.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  double bottomOf(const std::shared_ptr<UIView>& v) const {
    return CGRectGetMaxY(v->convertRect_toView(v->bounds(), nullptr));
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIView> screen;
  std::shared_ptr<UITextField> lowField, highField;
  std::shared_ptr<UIButton> button;
  int taps = 0;
};

TEST_F(KeyboardManagerMovingTest, WhileOnTheScreenMovesUpJustEnoughAndBack) {
  auto manager = KeyboardManager::sharedManager();
  const double keyboardTop = 480 - 216;
  ASSERT_TRUE(driver.tap(lowField));
  EXPECT_EQ(bottomOf(lowField), keyboardTop - KeyboardManager::kKeyboardDistance);
  EXPECT_EQ(manager->movedView(), screen);
  // The field above the keyboard moves nothing.
  lowField->resignFirstResponder();
  ASSERT_TRUE(driver.tap(highField));
  EXPECT_EQ(screen->frame().origin.y, 0);
  highField->resignFirstResponder();
  ASSERT_TRUE(driver.tap(lowField));
  EXPECT_LT(screen->frame().origin.y, 0);
  lowField->resignFirstResponder();
  EXPECT_EQ(screen->frame().origin.y, 0);
  EXPECT_FALSE(manager->movedView());

  // Switched off while moved: back at once, and nothing moves while off.
  ASSERT_TRUE(driver.tap(lowField));
  manager->setEnable(false);
  EXPECT_EQ(screen->frame().origin.y, 0);
  lowField->resignFirstResponder();
  ASSERT_TRUE(driver.tap(lowField));
  EXPECT_EQ(screen->frame().origin.y, 0);
}

// A field closer to the screen's bottom than the room kept: the screen rises
// by the keyboard's height only, its bottom edge on the keyboard's top, so no
// strip of nothing shows between them.
TEST_F(KeyboardManagerMovingTest, TheScreenRisesNoHigherThanTheKeyboard) {
  auto manager = KeyboardManager::sharedManager();
  auto bottomField = std::make_shared<UITextField>(CGRectMake(215, 445, 100, 30));
  screen->addSubview(bottomField);
  ASSERT_TRUE(driver.tap(bottomField));
  const double keyboardTop = 480 - 216;
  EXPECT_EQ(bottomOf(screen), keyboardTop);
  EXPECT_EQ(bottomOf(bottomField), keyboardTop - 5);
  // From there to a field that needs less: it moves down to its own place.
  auto touched = driver.tap(lowField);
  ASSERT_TRUE(touched) << touched.reason;
  EXPECT_EQ(bottomOf(lowField), keyboardTop - KeyboardManager::kKeyboardDistance);
  lowField->resignFirstResponder();
  EXPECT_EQ(screen->frame().origin.y, 0);
  EXPECT_FALSE(manager->movedView());
}

TEST_F(KeyboardManagerMovingTest, ATouchOutsideEndsEditingAndStillReachesItsTarget) {
  auto manager = KeyboardManager::sharedManager();
  // Without the setting a touch outside keeps the keyboard.
  ASSERT_TRUE(driver.tap(highField));
  ASSERT_TRUE(driver.tapAtPoint(CGPointMake(300, 300)));
  EXPECT_TRUE(highField->isEditing());

  manager->setShouldResignOnTouchOutside(true);
  // A touch on the field itself keeps it editing.
  ASSERT_TRUE(driver.tap(highField));
  EXPECT_TRUE(highField->isEditing());
  ASSERT_TRUE(driver.tapAtPoint(CGPointMake(300, 300)));
  EXPECT_FALSE(highField->isEditing());
  EXPECT_FALSE(UIKeyboard::isVisible());

  // A control outside takes its own tap.
  ASSERT_TRUE(driver.tap(lowField));
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(taps, 1);
}

}  // namespace
