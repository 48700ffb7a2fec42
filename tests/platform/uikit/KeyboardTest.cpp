// The drawn keyboard is a keyboard: its keys type into the field being
// edited and it takes the touches that land on it; a screen or a sheet shown
// over the field closes it; the field's clear button empties the field.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIButton.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UITargetAction.h"

namespace {

// Answers textFieldShouldReturn and textFieldShouldClear as told, counting the calls.
class CountingFieldDelegate : public UITextFieldDelegate {
 public:
  bool textFieldShouldReturn(const std::shared_ptr<UITextField>&) override {
    ++returns;
    return true;
  }
  bool textFieldShouldClear(const std::shared_ptr<UITextField>&) override { return clears; }
  int returns = 0;
  bool clears = true;
};

class KeyboardTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    screen = std::make_shared<UIViewController>();
    window = showWindow(screen);
    field = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    screen->view()->addSubview(field);
  }

  // The centre of the key showing the label, on the screen.
  CGPoint keyCentre(const std::string& label) {
    for (const auto& key : UIKeyboard::keys()) {
      if (key.label == label) return {CGRectGetMidX(key.frame), CGRectGetMidY(key.frame)};
    }
    ADD_FAILURE() << "no key " << label;
    return {-1, -1};
  }
  void press(const std::string& label) { EXPECT_TRUE(driver.tapAtScreenPoint(keyCentre(label))) << label; }

  std::shared_ptr<UIViewController> screen;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITextField> field;
};

TEST_F(KeyboardTest, ItsKeysTypeIntoTheFieldBeingEdited) {
  auto delegate = std::make_shared<CountingFieldDelegate>();
  field->setDelegate(delegate);
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(UIKeyboard::isVisible());
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
  };
  const Case cases[] = {
      {"letters", {"h", "i"}, "hi"},
      {"the space bar", {"空格"}, "hi "},
      {"shift: one capital", {"⇧", "L", "a"}, "hi La"},
      {"delete", {"⌫", "⌫"}, "hi "},
      {"digits and back", {"123", "1", "@", "ABC", "q"}, "hi 1@q"},
      {"中 types nothing", {"中"}, "hi 1@q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& key : c.keys) press(key);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_TRUE(field->isEditing()) << "a key keeps the keyboard";
    EXPECT_TRUE(UIKeyboard::isVisible());
  }
  // 换行 is the field's return key.
  int endedOnExit = 0;
  field->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) { ++endedOnExit; }),
                                           UIControlEventEditingDidEndOnExit);
  press("换行");
  EXPECT_EQ(delegate->returns, 1);
  EXPECT_EQ(endedOnExit, 1);
  EXPECT_EQ(field->text(), "hi 1@q");
}

TEST_F(KeyboardTest, ReturnInATextViewStartsANewLine) {
  auto textView = std::make_shared<UITextView>(CGRectMake(10, 150, 300, 100));
  screen->view()->addSubview(textView);
  ASSERT_TRUE(textView->becomeFirstResponder());
  press("o");
  press("换行");
  press("k");
  press("⌫");
  EXPECT_EQ(textView->text(), "o\n");
}

// The return key reads what the field being edited asks for; it does the
// same in every case.
TEST_F(KeyboardTest, TheReturnKeyReadsWhatTheFieldAsks) {
  auto textView = std::make_shared<UITextView>(CGRectMake(10, 150, 300, 100));
  screen->view()->addSubview(textView);
  auto returnLabel = [] {
    for (const auto& key : UIKeyboard::keys()) {
      if (key.kind == UIKeyboard::KeyKind::Return) return key.label;
    }
    return std::string("none");
  };
  struct Case {
    const char* name;
    bool textView;
    UIReturnKeyType type;
    const char* label;
  };
  const Case cases[] = {
      {"a plain field", false, UIReturnKeyDefault, "换行"},
      {"a field asking for done", false, UIReturnKeyDone, "完成"},
      {"a text view", true, UIReturnKeyDefault, "换行"},
  };
  int endedOnExit = 0;
  field->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) { ++endedOnExit; }),
                                           UIControlEventEditingDidEndOnExit);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setReturnKeyType(c.type);
    endedOnExit = 0;
    if (c.textView) {
      ASSERT_TRUE(textView->becomeFirstResponder());
    } else {
      ASSERT_TRUE(driver.tap(field));
    }
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_EQ(returnLabel(), c.label);
    press(c.label);
    EXPECT_EQ(endedOnExit, c.textView ? 0 : 1);
    if (c.textView) {
      EXPECT_EQ(textView->text(), "\n");
    }
    textView->resignFirstResponder();
    field->resignFirstResponder();
  }
}

// Nothing under the keyboard is reached: a finger there presses a key, a
// view wholly under it cannot be tapped, one partly under it is tapped in
// its part above; once the keyboard has gone all of it takes taps again.
TEST_F(KeyboardTest, ItTakesTheTouchesThatLandOnIt) {
  const double H = UIScreen::mainScreen()->bounds().size.height, top = H - UIKeyboard::kHeight;
  int under = 0, partly = 0;
  auto addButton = [&](const CGRect& frame, int& taps) {
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setFrame(frame);
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([&taps](const auto&) { ++taps; }),
                                              UIControlEventTouchUpInside);
    screen->view()->addSubview(button);
    return button;
  };
  auto hidden = addButton(CGRectMake(0, top + 50, 320, 40), under);
  auto peeking = addButton(CGRectMake(0, top - 6, 320, 30), partly);
  ASSERT_TRUE(field->becomeFirstResponder());

  EXPECT_TRUE(driver.tapAtScreenPoint(CGPointMake(160, top + 70)));
  EXPECT_EQ(under, 0);
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(field->text().size(), 1u) << "the key there typed";
  const auto refused = driver.tap(hidden);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.reason.find("covered by the keyboard"), std::string::npos) << refused.reason;
  EXPECT_EQ(under, 0);
  EXPECT_EQ(UIApplication::sharedApplication()->windowTakingTouchAtScreenPoint(CGPointMake(160, top + 70), nullptr),
            nullptr);
  ASSERT_TRUE(driver.tap(peeking));
  EXPECT_EQ(partly, 1);
  EXPECT_EQ(driver.dumpVisibleScreen().find("keyboard"), driver.dumpVisibleScreen().rfind("keyboard"));
  EXPECT_NE(driver.dumpVisibleScreen().find("keyboard\n"), std::string::npos) << "the screen lists the keyboard";

  ASSERT_TRUE(field->resignFirstResponder());
  ASSERT_FALSE(UIKeyboard::isVisible());
  EXPECT_TRUE(driver.tapAtScreenPoint(CGPointMake(160, top + 70)));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(driver.dumpVisibleScreen().find("keyboard"), std::string::npos);
}

// A screen presented or an action sheet shown over the field being edited
// makes it give up the keyboard.
TEST_F(KeyboardTest, AScreenOrASheetShownOverTheFieldClosesTheKeyboard) {
  struct Case {
    const char* name;
    std::function<void()> show;
  };
  std::shared_ptr<UIActionSheet> sheet;
  const Case cases[] = {
      {"a presented screen",
       [&] { screen->presentViewController_animated_completion(std::make_shared<UIViewController>(), false, nullptr); }},
      {"an action sheet",
       [&] {
         sheet = std::make_shared<UIActionSheet>(std::nullopt, std::weak_ptr<UIActionSheetDelegate>(),
                                                 std::string("取消"), std::nullopt, std::vector<std::string>{"拍照"});
         sheet->showInView(window);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(UIKeyboard::isVisible());
    c.show();
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(UIKeyboard::isVisible());
    if (screen->presentedViewController()) screen->dismissViewControllerAnimated_completion(false, nullptr);
    if (sheet) sheet->clickButtonAtIndex(0);
    driver.runUntilIdle();
  }
}

// A tap on the clear button empties the field (when its delegate agrees),
// also one not being edited yet, which begins editing.
TEST_F(KeyboardTest, TheClearButtonEmptiesTheField) {
  struct Case {
    const char* name;
    UITextFieldViewMode mode;
    bool editing;
    bool delegateAgrees;
    std::string left;
  };
  const Case cases[] = {
      {"while editing", UITextFieldViewModeWhileEditing, true, true, ""},
      {"always shown, tapped before editing", UITextFieldViewModeAlways, false, true, ""},
      {"the delegate refuses", UITextFieldViewModeAlways, true, false, "兰维"},
  };
  auto delegate = std::make_shared<CountingFieldDelegate>();
  field->setDelegate(delegate);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("兰维");
    field->setClearButtonMode(c.mode);
    delegate->clears = c.delegateAgrees;
    if (c.editing) {
      ASSERT_TRUE(field->becomeFirstResponder());
    }
    const CGRect clear = field->clearButtonRect();
    ASSERT_FALSE(CGRectIsEmpty(clear));
    const CGPoint at = field->convertPoint_toView({CGRectGetMidX(clear), CGRectGetMidY(clear)}, nullptr);
    ASSERT_TRUE(driver.tapAtScreenPoint(at));
    EXPECT_EQ(field->text(), c.left);
    EXPECT_TRUE(field->isEditing());
    ASSERT_TRUE(field->resignFirstResponder());
  }
  // A tap on the text keeps it.
  field->setText("兰维");
  ASSERT_TRUE(driver.tapAtScreenPoint(field->convertPoint_toView({40, 15}, nullptr)));
  EXPECT_EQ(field->text(), "兰维");
}

}  // namespace
