/*
 * Checks controls, gesture recognizers and text input, driven by real touches on a window. It
 * covers how target-actions are stored and sent, how a touch that leaves a control ends, how
 * button states fall back and lay out, and how tap, pan and long-press recognizers time against
 * the simulated clock. It also covers field and text view typing through delegates and
 * notifications, deletion of whole perceived characters, and value clamping in sliders and page
 * controls. Touches come either from the driver or from the window's begin, move and end calls,
 * which one touch must go through in that order. The fixture gives each test a window whose empty
 * root view is the stage.
 */
#include <gtest/gtest.h>

#include "foundation/NSNotificationCenter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UILongPressGestureRecognizer.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UISlider.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

namespace {

// A responder whose action methods count their calls. tapped also keeps its sender, while plain
// takes none.
class Target : public UIResponder {
 public:
  void tapped(const std::shared_ptr<NSObject>& sender) {
    ++taps;
    lastSender = sender;
  }
  void plain() { ++plains; }
  int taps = 0;
  int plains = 0;
  std::shared_ptr<NSObject> lastSender;
};

class ControlsAndGesturesTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
  }
  std::shared_ptr<UIView> stage() { return root->view(); }
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
};

TEST_F(ControlsAndGesturesTest, ControlActionsAreKeptOncePerTargetAndMethodAndSkipGoneTargets) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(CGRectMake(10, 10, 100, 40));
  button->setTitle_forState(std::string("更新"), UIControlStateNormal);
  stage()->addSubview(button);
  auto target = std::make_shared<Target>();
  // Adding the same target and method twice for one event keeps a single entry, so the count is 1.
  button->addTarget_action_forControlEvents(target, &Target::tapped, UIControlEventTouchUpInside);
  button->addTarget_action_forControlEvents(target, &Target::tapped, UIControlEventTouchUpInside);
  // TouchDown is registered separately, so every tap below also raises plains.
  button->addTarget_action_forControlEvents(target, &Target::plain, UIControlEventTouchDown);
  EXPECT_EQ(button->actionCountForControlEvents(UIControlEventTouchUpInside), 1u);

  ASSERT_TRUE(driver.tapText("更新"));
  EXPECT_EQ(target->taps, 1);
  EXPECT_EQ(target->plains, 1);
  EXPECT_EQ(target->lastSender, button);
  // The highlight set on touch down is cleared when the touch ends.
  EXPECT_FALSE(button->isHighlighted());

  // Only the tapped pair is removed. The TouchDown action still fires, and plains reaches 2.
  button->removeTarget_action_forControlEvents(target, &Target::tapped, UIControlEventTouchUpInside);
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(target->taps, 1);
  EXPECT_EQ(target->plains, 2);

  button->addTarget_action_forControlEvents(target, &Target::tapped, UIControlEventTouchUpInside);
  // With its only owning pointer gone, the target is skipped on the next tap. Afterwards no action
  // is left for any event.
  target.reset();  // the target goes: its actions are skipped
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(button->actionCountForControlEvents(UIControlEventAllEvents), 0u);
}

TEST_F(ControlsAndGesturesTest, ATouchThatLeavesTheControlEndsOutsideAndAHighlightFollowsTheFinger) {
  auto control = std::make_shared<UIControl>(CGRectMake(100, 100, 50, 50));
  stage()->addSubview(control);
  std::vector<std::string> events;
  auto record = [&](const char* name, unsigned e) {
    control->addTargetAction_forControlEvents(
        UITargetAction::makeBlock([&events, name](const auto&) { events.push_back(name); }), e);
  };
  record("down", UIControlEventTouchDown);
  record("exit", UIControlEventTouchDragExit);
  record("up inside", UIControlEventTouchUpInside);
  record("up outside", UIControlEventTouchUpOutside);
  // 125,125 lies inside the 100..150 square, so touch down fires and the control highlights.
  auto touch = window->beginTouchAtPoint({125, 125});
  ASSERT_TRUE(touch);
  EXPECT_TRUE(control->isHighlighted());
  // Leaving the control drops the highlight and sends drag-exit. Ending outside then sends
  // up-outside instead of up-inside.
  window->moveTouch(touch, {300, 400});
  EXPECT_FALSE(control->isHighlighted());
  window->endTouch(touch);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "up outside"}));
}

TEST_F(ControlsAndGesturesTest, ButtonsShowTheNormalStatesValuesForStatesWithoutTheirOwn) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setTitle_forState(std::string("打开电筒"), UIControlStateNormal);
  button->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColorRGB255(140, 140, 140), UIControlStateHighlighted);
  auto image = UIImage::imageWithSolidColor(UIColor::redColor(), {20, 10});
  button->setImage_forState(image, UIControlStateNormal);
  // Highlighted, with no highlighted title or image of its own, the button shows the normal ones,
  // but uses the highlighted title colour it was given.
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitle(), std::optional<std::string>("打开电筒"));
  EXPECT_TRUE(UIColorEqual(button->currentTitleColor(), UIColorRGB255(140, 140, 140)));
  EXPECT_EQ(button->currentImage(), image);
  button->setHighlighted(false);
  button->setSelected(true);
  // Selected, it shows the selected title, while its colour falls back to the normal black.
  button->setTitle_forState(std::string("关闭电筒"), UIControlStateSelected);
  EXPECT_EQ(button->titleLabel()->text(), "关闭电筒");
  EXPECT_TRUE(UIColorEqual(button->titleLabel()->textColor(), UIColor::blackColor()));

  // Image then title, centred together; insets move them.
  button->setFrame(CGRectMake(0, 0, 200, 40));
  button->setSelected(false);
  button->layoutIfNeeded();
  // In the 200-wide button, the 20x10 image comes first and the title starts right after it, with
  // the pair centred on x 100.
  const CGRect imageFrame = button->imageView()->frame();
  const CGRect titleFrame = button->titleLabel()->frame();
  EXPECT_EQ(imageFrame.size, CGSizeMake(20, 10));
  EXPECT_EQ(CGRectGetMaxX(imageFrame), titleFrame.origin.x);
  EXPECT_NEAR((imageFrame.origin.x + CGRectGetMaxX(titleFrame)) / 2, 100, 1e-9);
  button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
  button->setImage_forState(nullptr, UIControlStateNormal);
  // Left aligned and without an image, a 26-point left title inset puts the title at x 26.
  button->setTitleEdgeInsets(UIEdgeInsetsMake(0, 26, 0, 0));
  button->layoutIfNeeded();
  EXPECT_EQ(button->titleLabel()->frame().origin.x, 26);
  const CGSize fit = button->sizeThatFits(CGSizeZero);
  // The fitting width is expected to equal the title label's width alone.
  EXPECT_EQ(fit.width, button->titleLabel()->frame().size.width);
}

TEST_F(ControlsAndGesturesTest, TapRecognizersActOnTheirViewButAControlInsideWinsItsOwnTaps) {
  auto card = std::make_shared<UIView>(CGRectMake(0, 0, 320, 300));
  stage()->addSubview(card);
  int cardTaps = 0, buttonTaps = 0;
  auto tap = std::make_shared<UITapGestureRecognizer>(UITargetAction::makeBlock([&](const auto& sender) {
    ++cardTaps;
    EXPECT_TRUE(std::dynamic_pointer_cast<UITapGestureRecognizer>(sender));
  }));
  card->addGestureRecognizer(tap);
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(CGRectMake(10, 10, 100, 40));
  button->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) { ++buttonTaps; }),
                                           UIControlEventTouchUpInside);
  card->addSubview(button);
  auto label = std::make_shared<UILabel>(CGRectMake(10, 100, 100, 20));
  label->setText("相关规则");
  card->addSubview(label);

  // A control inside the card takes its own touch, so the card's recognizer does not fire.
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(cardTaps, 0);
  // The label takes no touches, so the tap goes to the card and its recognizer fires.
  ASSERT_TRUE(driver.tapText("相关规则"));
  EXPECT_EQ(cardTaps, 1) << "the label takes no touches: the card's recognizer gets the tap";
  EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible) << "ready for the next touch";

  // A moving touch is no tap.
  auto touch = window->beginTouchAtPoint({200, 200});
  // A touch that moves 60 points before ending is not a tap, so the count stays at 1.
  window->moveTouch(touch, {260, 200});
  window->endTouch(touch);
  EXPECT_EQ(cardTaps, 1);
}

// asked counts each time the recognizer asks about a touch. Returning false keeps that touch from
// the recognizer.
class RefusingDelegate : public UIGestureRecognizerDelegate {
 public:
  bool gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<UIGestureRecognizer>&,
                                            const std::shared_ptr<UITouch>& touch) override {
    ++asked;
    return !refuse;
  }
  bool refuse = true;
  int asked = 0;
};

TEST_F(ControlsAndGesturesTest, ARecognizersDelegateCanKeepTouchesAway) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  stage()->addSubview(view);
  int taps = 0;
  auto tap = std::make_shared<UITapGestureRecognizer>(UITargetAction::makeBlock([&](const auto&) { ++taps; }));
  auto delegate = std::make_shared<RefusingDelegate>();
  tap->setDelegate(delegate);
  view->addGestureRecognizer(tap);
  // The driver still reports the tap as delivered, but the refusing delegate keeps the recognizer
  // from acting.
  ASSERT_TRUE(driver.tap(view));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(delegate->asked, 1);
  delegate->refuse = false;
  ASSERT_TRUE(driver.tap(view));
  EXPECT_EQ(taps, 1);
}

TEST_F(ControlsAndGesturesTest, PanReportsTranslationAndLongPressBeginsOnTheClock) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 300, 300));
  stage()->addSubview(view);
  std::vector<std::string> pans;
  std::shared_ptr<UIPanGestureRecognizer> pan;
  // pan is declared before it is assigned so the block can read its own recognizer through the
  // reference capture.
  pan = std::make_shared<UIPanGestureRecognizer>(UITargetAction::makeBlock([&](const auto&) {
    const CGPoint t = pan->translationInView(view);
    pans.push_back(std::to_string(pan->state()) + ":" + std::to_string(static_cast<int>(t.x)));
  }));
  view->addGestureRecognizer(pan);
  auto touch = window->beginTouchAtPoint({100, 100});
  window->moveTouch(touch, {105, 100});  // under the 10-point threshold
  // This move passes the threshold, and the pan begins (state 1) with translation 130 - 100 = 30.
  // The next move changes it (2) to 60, and the end (3) reports the last 60.
  window->moveTouch(touch, {130, 100});
  window->moveTouch(touch, {160, 100});
  window->endTouch(touch);
  EXPECT_EQ(pans, (std::vector<std::string>{"1:30", "2:60", "3:60"}));
  view->removeGestureRecognizer(pan);

  std::vector<UIGestureRecognizerState> presses;
  std::shared_ptr<UILongPressGestureRecognizer> press;
  press = std::make_shared<UILongPressGestureRecognizer>(
      UITargetAction::makeBlock([&](const auto&) { presses.push_back(press->state()); }));
  view->addGestureRecognizer(press);
  touch = window->beginTouchAtPoint({50, 50});
  // A long press is expected to begin at 0.5 s and not before: nothing at 0.4 s, Began after 0.1 s
  // more.
  driver.advance(0.4);
  EXPECT_TRUE(presses.empty());
  driver.advance(0.1);
  EXPECT_EQ(presses, (std::vector<UIGestureRecognizerState>{UIGestureRecognizerStateBegan}));
  window->endTouch(touch);
  EXPECT_EQ(presses.back(), UIGestureRecognizerStateEnded);
  presses.clear();
  // The driver's tap ends too soon. Even after a further second, the long press neither begins nor
  // ends.
  ASSERT_TRUE(driver.tap(view));  // too short
  driver.advance(1);
  EXPECT_TRUE(presses.empty());
}

// A recognizer that needs two taps fires on the second of two quick taps
// near each other only; a long press begins after its own minimum duration.
TEST_F(ControlsAndGesturesTest, TapsRequiredAndPressDurationAreHonoured) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 300, 300));
  stage()->addSubview(view);
  int doubles = 0;
  auto doubleTap = std::make_shared<UITapGestureRecognizer>(UITargetAction::makeBlock([&](const auto&) { ++doubles; }));
  doubleTap->setNumberOfTapsRequired(2);
  view->addGestureRecognizer(doubleTap);
  struct Case {
    const char* name;
    double pause;  // between the two taps, on the clock
    CGPoint second;
    int fired;
  };
  // The first case is two taps 0.1 s and 5 points apart, which fires. Pausing 1.0 s fails on time,
  // and moving to 200,100 fails on the 100-point distance.
  const Case cases[] = {
      {"two quick taps", 0.1, {105, 100}, 1},
      {"too slow", 1.0, {100, 100}, 0},
      {"too far apart", 0.1, {200, 100}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doubles = 0;
    // Ending a touch right where it began makes one zero-length tap.
    window->endTouch(window->beginTouchAtPoint({100, 100}));
    EXPECT_EQ(doubles, 0) << "one tap is not enough";
    driver.advance(c.pause);
    window->endTouch(window->beginTouchAtPoint(c.second));
    EXPECT_EQ(doubles, c.fired);
    driver.advance(1);  // the next case starts a new row of taps
  }
  view->removeGestureRecognizer(doubleTap);

  int began = 0;
  std::shared_ptr<UILongPressGestureRecognizer> press;
  press = std::make_shared<UILongPressGestureRecognizer>(UITargetAction::makeBlock([&](const auto&) {
    if (press->state() == UIGestureRecognizerStateBegan) ++began;
  }));
  // With a 0.01 s minimum, 0.005 s is too short. At 0.015 s the press has begun once.
  press->setMinimumPressDuration(0.01);
  view->addGestureRecognizer(press);
  auto touch = window->beginTouchAtPoint({50, 50});
  driver.advance(0.005);
  EXPECT_EQ(began, 0);
  driver.advance(0.01);
  EXPECT_EQ(began, 1);
  window->endTouch(touch);
}

// A pan that moves its own small window by each translation, then starts
// again from zero (as the floating radio button does), follows the finger on
// the screen: the finger is at the screen points a person's pointer gives,
// turned into points of the window where it stands then.
TEST_F(ControlsAndGesturesTest, APanThatMovesItsOwnWindowFollowsTheFinger) {
  // A separate 50x50 window at 15,400, on level 3000 above the main window, holding a disc that
  // fills it.
  auto floating = std::make_shared<UIWindow>(CGRectMake(15, 400, 50, 50));
  floating->setWindowLevel(3000);
  floating->makeKeyAndVisible();
  auto disc = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
  floating->addSubview(disc);
  std::shared_ptr<UIPanGestureRecognizer> pan;
  pan = std::make_shared<UIPanGestureRecognizer>(UITargetAction::makeBlock([&](const auto&) {
    // The translation is read in screen terms with a null view and then reset to zero. Each
    // callback therefore moves the window only by the movement since the previous callback.
    const CGPoint t = pan->translationInView(nullptr);
    floating->setCenter(CGPointMake(floating->center().x + t.x, floating->center().y + t.y));
    pan->setTranslation_inView(CGPointZero, nullptr);
  }));
  disc->addGestureRecognizer(pan);
  const CGPoint start{40, 425};  // on the screen, the disc's middle
  // Screen points are turned into window points with the window's frame as it is at that moment.
  // The pan changes that frame after every move.
  auto inWindow = [&](CGPoint screen) {
    return CGPointMake(screen.x - floating->frame().origin.x, screen.y - floating->frame().origin.y);
  };
  auto touch = floating->beginTouchAtPoint(inWindow(start));
  for (int step = 1; step <= 20; ++step) {
    // Twenty steps of (12, -10) total (240, -200). The window must move by the same amount to stay
    // under the finger.
    floating->moveTouch(touch, inWindow({start.x + 12.0 * step, start.y - 10.0 * step}));
  }
  floating->endTouch(touch);
  EXPECT_EQ(floating->frame().origin, CGPointMake(15 + 240, 400 - 200));
}

// Allows each change only while the field holds fewer than maxLength characters, counted by
// NSStringLength before the change. Every range it is asked about is recorded.
class FieldDelegate : public UITextFieldDelegate {
 public:
  bool textField_shouldChangeCharactersInRange_replacementString(const std::shared_ptr<UITextField>& field,
                                                                 NSRange range, const std::string& text) override {
    ranges.push_back(range);
    return NSStringLength(field->text()) < maxLength;
  }
  bool textFieldShouldReturn(const std::shared_ptr<UITextField>& field) override {
    // Return resigns first responder, which ends editing and hides the keyboard.
    field->resignFirstResponder();
    return true;
  }
  std::vector<NSRange> ranges;
  std::size_t maxLength = 3;
};

TEST_F(ControlsAndGesturesTest, TypingGoesThroughTheDelegateAndPostsChanges) {
  auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 30));
  field->setPlaceholder(std::string("手机号"));
  stage()->addSubview(field);
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  int changes = 0, keyboardShows = 0, edits = 0;
  auto changed = NSNotificationCenter::defaultCenter().addObserverForName(
      UITextFieldTextDidChangeNotification, field.get(), [&](const NSNotification&) { ++changes; });
  auto keyboard = NSNotificationCenter::defaultCenter().addObserverForName(
      UIKeyboardWillShowNotification, [&](const NSNotification& n) {
        ++keyboardShows;
        ASSERT_TRUE(n.userInfoValue<CGRect>(UIKeyboardFrameEndUserInfoKey));
      });
  field->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) { ++edits; }),
                                          UIControlEventEditingChanged);

  // Each character is a separate change. Three characters are accepted, and once the length is 3
  // the rest are refused. So exactly three change notices and edit events arrive, and the second
  // insertion is at 1 with nothing replaced.
  ASSERT_TRUE(driver.typeText(field, "1个2三4"));
  EXPECT_TRUE(field->isEditing());
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(keyboardShows, 1);
  EXPECT_EQ(field->text(), "1个2") << "the delegate refused past three characters";
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(edits, 3);
  EXPECT_EQ(delegate->ranges[1], NSMakeRange(1, 0));
  // Setting text from code posts no change notice, so the count stays at 3.
  field->setText("set by code");  // posts nothing
  EXPECT_EQ(changes, 3);

  EXPECT_TRUE(driver.pressReturn(field));
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(UIKeyboard::isVisible());

  field->setSecureTextEntry(true);
  field->setText("abc");
  // Secure entry shows one dot per character, and an empty secure field shows its placeholder.
  EXPECT_EQ(field->displayedText(), "•••");
  field->setText("");
  EXPECT_EQ(field->displayedText(), "手机号");
}

TEST_F(ControlsAndGesturesTest, TextViewsPostTheirChangeNotificationOnTypingOnly) {
  auto textView = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 100));
  stage()->addSubview(textView);
  std::vector<std::string> seen;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      UITextViewTextDidChangeNotification, textView.get(),
      [&](const NSNotification& n) { seen.push_back(n.objectAs<UITextView>()->text()); });
  // Text set from code posts nothing. Typing posts after each character with the text so far, and
  // deleting posts as well.
  textView->setText("from code");
  EXPECT_TRUE(seen.empty());
  textView->setText("");
  ASSERT_TRUE(driver.typeText(textView, "爆料"));
  EXPECT_EQ(seen, (std::vector<std::string>{"爆", "爆料"}));
  EXPECT_TRUE(textView->deleteBackward());
  EXPECT_EQ(seen.back(), "爆");
  // Turning editing off ends editing, and inserted text is then refused.
  textView->setEditable(false);
  EXPECT_FALSE(textView->isEditing());
  EXPECT_FALSE(textView->insertText("x"));
}

// The delete key removes what a person sees as one character, in fields and
// text views alike; secure entry shows one dot for each.
TEST_F(ControlsAndGesturesTest, DeletingRemovesWholeCharactersAsAPersonSeesThem) {
  struct Case {
    const char* name;
    std::string text;
    std::string afterDelete;
    NSRange deleted;  // in code points, as the delegates are told
    std::size_t dots;
  };
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // man, woman, girl joined
  const std::string flag = "\U0001F1E8\U0001F1F3";                          // two regional indicators
  // Deleted ranges are in code points. The family is 3 people plus 2 joiners, giving {1,5}, and
  // the flag is 2 indicators, giving {1,2}. The accented e loses letter and mark together, {3,2}.
  // The cut sequence loses one lone byte, {3,1}, and its 4 dots show that each stray byte counts
  // as one character.
  const std::vector<Case> cases = {
      {"a joined emoji", "a" + family, "a", {1, 5}, 2},
      {"a combining mark", "cafe\u0301", "caf", {3, 2}, 4},
      {"two combining marks", "xa\u0301\u0308", "x", {1, 3}, 2},
      {"a flag", "\u65B0" + flag, "\u65B0", {1, 2}, 2},
      {"an emoji with a skin tone", "\U0001F44D\U0001F3FD", "", {0, 2}, 1},
      {"a Chinese character", "\u7206\u6599", "\u7206", {1, 1}, 2},
      {"a cut UTF-8 sequence", "ab\xE5\xAF", "ab\xE5", {3, 1}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 30));
    stage()->addSubview(field);
    auto delegate = std::make_shared<FieldDelegate>();
    // The limit is raised so the delegate never refuses the deletion it is asked about.
    delegate->maxLength = 100;
    field->setDelegate(delegate);
    // The field becomes first responder before the text is set, so deleteBackward acts on the
    // field.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(c.text);
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), c.afterDelete);
    ASSERT_EQ(delegate->ranges.size(), 1u);
    EXPECT_EQ(delegate->ranges[0], c.deleted);
    // The text is set again because the deletion changed it, and the dot count is for the whole
    // text.
    field->setText(c.text);
    field->setSecureTextEntry(true);
    std::string dots;
    for (std::size_t i = 0; i < c.dots; ++i) dots += "\u2022";
    EXPECT_EQ(field->displayedText(), dots);
    // The field resigns and is removed, so the next case's field starts with no editor on screen.
    field->resignFirstResponder();
    field->removeFromSuperview();

    auto textView = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 100));
    stage()->addSubview(textView);
    ASSERT_TRUE(textView->becomeFirstResponder());
    textView->setText(c.text);
    EXPECT_TRUE(textView->deleteBackward());
    EXPECT_EQ(textView->text(), c.afterDelete);
    textView->resignFirstResponder();
    textView->removeFromSuperview();
  }
}

TEST_F(ControlsAndGesturesTest, SlidersPageControlsAndIndicatorsKeepTheirValuesInRange) {
  auto slider = std::make_shared<UISlider>(CGRectMake(0, 0, 228, 34));
  slider->setMinimumValue(1);
  slider->setMaximumValue(3);
  // Values are clamped to the range, so 9 becomes the maximum, 3.
  slider->setValue(9);
  EXPECT_EQ(slider->value(), 3);
  stage()->addSubview(slider);
  // A person's slide is a finger's drag: down, the value, up (a movie's slider seeks on the up).
  std::vector<std::string> events;
  for (const auto& [event, name] :
       {std::pair{UIControlEventTouchDown, "down"}, std::pair{UIControlEventValueChanged, "value"},
        std::pair{UIControlEventTouchUpInside, "up"}}) {
    slider->addTargetAction_forControlEvents(
        UITargetAction::makeBlock([&events, name = std::string(name), slider = slider.get()](const auto&) {
          // Records the event name, with the value cut to an int for value events, so both order
          // and value are checked.
          events.push_back(name + (name == "value" ? " " + std::to_string(static_cast<int>(slider->value())) : ""));
        }),
        event);
  }
  // A person's slide sends down, then the value change, then up, in that order.
  slider->userSlideToValue(2);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "value 2", "up"}));
  // The track runs from x 14 to x 214 across the 228-point width. These x values give the minimum
  // 1 and the maximum 3.
  EXPECT_EQ(slider->valueForX(14), 1);
  EXPECT_EQ(slider->valueForX(214), 3);
  // The slider sits at the stage's origin, so this tap lands at x 14 and sets the minimum.
  ASSERT_TRUE(driver.tapAtPoint({14, 17}));
  EXPECT_EQ(slider->value(), 1);

  auto dots = std::make_shared<UIPageControl>(CGRectMake(0, 100, 100, 37));
  dots->setNumberOfPages(3);
  // Page 7 is clamped to the last page, 2, of three.
  dots->setCurrentPage(7);
  EXPECT_EQ(dots->currentPage(), 2);
  // The fitting size for three pages is expected to be 39x37.
  EXPECT_EQ(UIPageControl::sizeForNumberOfPages(3), CGSizeMake(39, 37));
  dots->setNumberOfPages(1);
  // With one page and hidesForSinglePage set, no dots show and the current page is clamped to 0.
  dots->setHidesForSinglePage(true);
  EXPECT_FALSE(dots->showsDots());
  EXPECT_EQ(dots->currentPage(), 0);
}

}  // namespace
