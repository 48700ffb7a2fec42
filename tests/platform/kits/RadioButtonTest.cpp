/*
 * Drives RadioButton groups on a real window through the UI test driver. SetUp builds three titled
 * buttons, each with a touch-up action that logs its title plus "+" or "-" for whether that button
 * was selected when the action ran. Groups are formed with setOtherButtons. The tests check that a
 * group keeps one selection after taps and code changes, that joining separate groups keeps one
 * selection, that a removed button leaves its group, and that the icon images follow the state.
 */
#include "kits/RadioButton.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

class RadioButtonTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<UIViewController>());
    window->makeKeyAndVisible();
    for (const char* title : {"红", "绿", "蓝"}) {
      // Buttons are stacked 40 points apart (y = 40, 80, 120), so a tap on one title hits only
      // that button.
      auto button = std::make_shared<RadioButton>(CGRectMake(10, 40.0 * (buttons.size() + 1), 60, 20));
      button->setTitle_forState(std::string(title), UIControlStateNormal);
      button->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
      button->addTargetAction_forControlEvents(
          UITargetAction::makeBlock([this, title](const UITargetAction::Sender& s) {
            auto b = std::dynamic_pointer_cast<RadioButton>(s);
            taps.push_back(std::string(title) + (b && b->isSelected() ? "+" : "-"));
          }),
          UIControlEventTouchUpInside);
      window->rootViewController()->view()->addSubview(button);
      buttons.push_back(button);
    }
    // Lets layout settle before any test taps by title.
    driver.runUntilIdle();
  }
  void TearDown() override {
    window.reset();
    buttons.clear();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  std::string selected() const {
    auto s = buttons[0]->selectedButton();
    // selectedButton answers for the whole group, so asking the first button covers all three. A
    // selected button without a title shows as "?".
    return s ? s->currentTitle().value_or("?") : "none";
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<RadioButton>> buttons;
  std::vector<std::string> taps;
};

TEST_F(RadioButtonTest, OneGroupKeepsOneSelection) {
  buttons[0]->setSelected(true);
  buttons[0]->setOtherButtons({buttons[1], buttons[2]});
  // Every member's otherButtons lists the rest of the group in order. So buttons[2] sees buttons 0
  // and 1, though only buttons[0] was given the list.
  EXPECT_EQ(buttons[2]->otherButtons(), (std::vector<std::shared_ptr<RadioButton>>{buttons[0], buttons[1]}));
  EXPECT_EQ(selected(), "红");

  // Taps select before the actions run; a tap on the selected one keeps it.
  struct Step {
    const char* tap;
    const char* selected;
  };
  for (const Step& s : std::vector<Step>{{"绿", "绿"}, {"绿", "绿"}, {"蓝", "蓝"}, {"红", "红"}}) {
    SCOPED_TRACE(s.tap);
    ASSERT_TRUE(driver.tapText(s.tap));
    EXPECT_EQ(selected(), s.selected);
    int count = 0;
    for (const auto& b : buttons) count += b->isSelected() ? 1 : 0;
    EXPECT_EQ(count, 1);
  }
  // Every entry ends in "+": the tapped button is already selected when its action runs, and that
  // includes a repeat tap on the selected one.
  EXPECT_EQ(taps, (std::vector<std::string>{"绿+", "绿+", "蓝+", "红+"}));

  // From code too; a deselection leaves none.
  buttons[2]->setSelected(true);
  EXPECT_EQ(selected(), "蓝");
  buttons[2]->setSelected(false);
  EXPECT_EQ(selected(), "none");
}

TEST_F(RadioButtonTest, JoiningGroupsKeepsTheFirstSelection) {
  buttons[1]->setSelected(true);
  buttons[2]->setSelected(true);  // separate groups: both selected
  EXPECT_TRUE(buttons[1]->isSelected() && buttons[2]->isSelected());
  // The order passed is buttons[2] then buttons[1]. The selection that survives is buttons[2]'s
  // "蓝", and buttons[1] is cleared.
  buttons[0]->setOtherButtons({buttons[2], buttons[1]});
  EXPECT_EQ(selected(), "蓝");
  EXPECT_FALSE(buttons[1]->isSelected());

  // A button that goes leaves its group.
  buttons[2]->removeFromSuperview();
  // Keeps the fixture's vector in step with the window. The group is left with buttons 0 and 1,
  // neither of them selected.
  buttons.pop_back();
  EXPECT_EQ(buttons[0]->otherButtons().size(), 1u);
  EXPECT_EQ(selected(), "none");
}

TEST_F(RadioButtonTest, IconShowsTheStateInItsColours) {
  auto& b = buttons[0];
  b->setIconColor(UIColor::blackColor());
  b->setIndicatorColor(UIColor::blueColor());
  EXPECT_EQ(b->tag(), 0);
  auto normal = b->imageForState(UIControlStateNormal);
  auto chosen = b->imageForState(UIControlStateSelected);
  ASSERT_TRUE(normal && chosen);
  EXPECT_NE(normal, chosen);
  EXPECT_EQ(normal->size(), CGSizeMake(b->iconSize(), b->iconSize()));
  EXPECT_EQ(b->imageView()->image(), normal);
  b->setSelected(true);
  EXPECT_EQ(b->imageView()->image(), b->imageForState(UIControlStateSelected));
  EXPECT_EQ(b->contentHorizontalAlignment(), UIControlContentHorizontalAlignmentLeft);
  // Without an indicator colour, the dot takes the ring's.
  b->setIndicatorColor(nullptr);
  EXPECT_EQ(b->indicatorColor(), b->iconColor());
}

}  // namespace
