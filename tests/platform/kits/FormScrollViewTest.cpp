/*
 * Checks how a form scroll view reacts to the keyboard. It sizes its content to its subviews. When
 * one of its text fields is focused, it takes the keyboard's overlap as a bottom inset and scrolls
 * so the field sits above the keyboard. It drops the inset when the keyboard hides. The fixture
 * puts the form in a 320 × 480 window with seven fields, and the UI test driver settles the layout
 * before each test.
 */
#include "kits/FormScrollView.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// A 320 × 480 window holding a form scroll view from y 20 to the bottom,
// with a field every 60 points.
class FormScrollViewTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 480));
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<UIViewController>());
    window->makeKeyAndVisible();
    form = std::make_shared<FormScrollView>(CGRectMake(0, 20, 320, 460));
    window->rootViewController()->view()->addSubview(form);
    for (int i = 0; i < 7; ++i) {
      auto field = std::make_shared<UITextField>(CGRectMake(10, 10 + 60.0 * i, 300, 40));
      form->addSubview(field);
      fields.push_back(field);
    }
    driver.runUntilIdle();
  }
  void TearDown() override {
    fields.clear();
    form.reset();
    window.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  // Converting to `nullptr` gives window coordinates, the same space the keyboard's top is
  // compared in.
  CGRect inWindow(const std::shared_ptr<UIView>& v) const { return v->convertRect_toView(v->bounds(), nullptr); }
  void focus(std::size_t i) {
    ASSERT_TRUE(fields[i]->becomeFirstResponder());
    // Moving the driver on and draining it lets the keyboard appear and the form react before the
    // caller checks anything.
    driver.advance(1);
    driver.runUntilIdle();
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<FormScrollView> form;
  std::vector<std::shared_ptr<UITextField>> fields;
};

TEST_F(FormScrollViewTest, ContentSizeFollowsTheSubviews) {
  // The last field ends at 10 + 60 × 6 + 40 = 410, and the content adds `kFieldMargin` below it.
  EXPECT_EQ(form->contentSize(), CGSizeMake(320, 10 + 60 * 6 + 40 + FormScrollView::kFieldMargin));
  EXPECT_EQ(form->keyboardOverlap(), 0);
}

TEST_F(FormScrollViewTest, KeepsTheFocusedFieldAboveTheKeyboard) {
  // The expected keyboard is 216 points high, so its top is at 480 − 216 = 264 in the window.
  const double keyboardTop = 480 - 216;
  // The order moves down, to the last field, back to the first and down again, so scrolling back
  // up is checked too.
  for (std::size_t i : {4u, 6u, 0u, 5u}) {
    SCOPED_TRACE(i);
    focus(i);
    // The form spans y 20 to 480, so all 216 points of the keyboard overlap it.
    EXPECT_EQ(form->keyboardOverlap(), 216);
    EXPECT_EQ(form->contentInset().bottom, 216);
    const CGRect f = inWindow(fields[i]);
    // The field's bottom must stay `kFieldMargin` above the keyboard, with half a point for
    // rounding, and its top must not pass above the form's top at 20.
    EXPECT_LE(CGRectGetMaxY(f), keyboardTop - FormScrollView::kFieldMargin + 0.5);
    EXPECT_GE(f.origin.y, 20);
  }
  // Hidden keyboard: insets back, offset inside the content again.
  ASSERT_TRUE(fields[5]->resignFirstResponder());
  driver.advance(1);
  driver.runUntilIdle();
  EXPECT_FALSE(UIKeyboard::isVisible());
  EXPECT_EQ(form->contentInset().bottom, 0);
  EXPECT_EQ(form->keyboardOverlap(), 0);
  // With the inset gone, the offset must fall back within the content.
  EXPECT_LE(form->contentOffset().y, form->maximumContentOffset().y);
}

// With the keyboard up a finger scrolls the form far enough for each of its
// controls to show above the keyboard, also a short form that did not scroll
// before the keyboard came.
TEST_F(FormScrollViewTest, WithTheKeyboardUpEveryControlCanBeScrolledAboveIt) {
  struct Case {
    const char* name;
    std::size_t fields;  // the form keeps its first fields only
  };
  const Case cases[] = {{"a long form", 7}, {"a short form", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fields are removed from the end and stay removed for later cases. The short form keeps five,
    // so its last field lies at window y 270 to 310, below a keyboard top of 264, although the
    // form had nothing to scroll before.
    while (fields.size() > c.fields) {
      fields.back()->removeFromSuperview();
      fields.pop_back();
    }
    driver.runUntilIdle();
    focus(0);
    // The keyboard top is read from `UIKeyboard` rather than assumed to be 264.
    const double keyboardTop = UIKeyboard::frame().origin.y;
    // A 600-point upward swipe drags the content as far up as the inset allows.
    ASSERT_TRUE(driver.swipe(form, CGPointMake(0, -600)));
    driver.runUntilIdle();
    EXPECT_LE(CGRectGetMaxY(inWindow(fields.back())), keyboardTop) << "the last field above the keyboard";
    EXPECT_TRUE(driver.checkTappable(fields.back()));
    ASSERT_TRUE(fields[0]->resignFirstResponder());
    driver.advance(1);
    driver.runUntilIdle();
  }
}

TEST_F(FormScrollViewTest, OutsideAWindowItHearsNothing) {
  form->removeFromSuperview();
  auto other = std::make_shared<UITextField>(CGRectMake(0, 300, 100, 30));
  window->rootViewController()->view()->addSubview(other);
  // Out of any window, the form must leave its inset and overlap at zero when another field raises
  // the keyboard.
  ASSERT_TRUE(other->becomeFirstResponder());
  EXPECT_EQ(form->contentInset().bottom, 0);
  EXPECT_EQ(form->keyboardOverlap(), 0);
}

}  // namespace
