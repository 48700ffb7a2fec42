#include <gtest/gtest.h>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UIButton.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UITouch.h"

namespace {

class Presses : public UIResponder {
 public:
  void pressed() { ++count; }
  // The pan's action runs on each of its changes: the states it went through.
  void panned() { panStates.push_back(pan.lock()->state()); }
  int count = 0;
  std::weak_ptr<UIPanGestureRecognizer> pan;
  std::vector<UIGestureRecognizerState> panStates;
};

// A finger moving on a scroll view drags it, as the platform's own scroll
// views follow a finger: a horizontal pager of two pages, the first holding a
// vertical list with a button, a slider and a panning badge.
class ScrollingByTouchTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
    pager = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
    pager->setPagingEnabled(true);
    pager->setContentSize(CGSizeMake(640, 400));
    root->view()->addSubview(pager);
    list = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
    list->setContentSize(CGSizeMake(320, 2000));
    pager->addSubview(list);
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 100, 320, 80));
    button->addTarget_action_forControlEvents(presses, &Presses::pressed, UIControlEventTouchUpInside);
    list->addSubview(button);
    slider = std::make_shared<UISlider>(CGRectMake(20, 200, 280, 30));
    list->addSubview(slider);
    badge = std::make_shared<UIView>(CGRectMake(0, 260, 320, 60));
    auto pan = std::make_shared<UIPanGestureRecognizer>(UITargetAction::make(presses, &Presses::panned));
    presses->pan = pan;
    badge->addGestureRecognizer(pan);
    list->addSubview(badge);
    driver.runUntilIdle();
  }
  // A finger from `from` by `by`, in `steps` moves, then lifted.
  void fingerDrag(CGPoint from, CGPoint by, int steps = 10) {
    auto touch = window->beginTouchAtPoint(from);
    ASSERT_TRUE(touch);
    for (int i = 1; i <= steps; ++i) window->moveTouch(touch, {from.x + by.x * i / steps, from.y + by.y * i / steps});
    window->endTouch(touch);
    driver.runUntilIdle();
  }

  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIScrollView> pager, list;
  std::shared_ptr<UIButton> button;
  std::shared_ptr<UISlider> slider;
  std::shared_ptr<UIView> badge;
  std::shared_ptr<Presses> presses = std::make_shared<Presses>();
};

TEST_F(ScrollingByTouchTest, TheInnermostScrollViewAlongTheMoveTakesTheFinger) {
  struct Case {
    const char* name;
    CGPoint from, by;
    CGPoint listOffset, pagerOffset;
    int presses;
  };
  const std::vector<Case> cases = {
      {"up on the button: the list scrolls, the button is not pressed", {160, 140}, {0, -120}, {0, 120}, {0, 0}, 0},
      {"sideways on the button: the pager turns its page", {300, 140}, {-200, 10}, {0, 0}, {320, 0}, 0},
      {"a short move stays a press", {160, 140}, {6, 4}, {0, 0}, {0, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list->setContentOffset(CGPointZero);
    pager->setContentOffset(CGPointZero);
    presses->count = 0;
    fingerDrag(c.from, c.by);
    EXPECT_EQ(list->contentOffset(), c.listOffset);
    EXPECT_EQ(pager->contentOffset(), c.pagerOffset);
    EXPECT_EQ(presses->count, c.presses);
    EXPECT_FALSE(list->isDragging() || pager->isDragging());
    EXPECT_FALSE(window->hasActiveTouch());
  }
}

TEST_F(ScrollingByTouchTest, ASliderAndAPanningViewKeepTheirFinger) {
  slider->setValue(0);
  fingerDrag({30, 215}, {200, -60});
  EXPECT_GT(slider->value(), 0.5);
  EXPECT_EQ(list->contentOffset(), CGPointZero);
  EXPECT_EQ(pager->contentOffset(), CGPointZero);

  // The pan follows the finger from its start to the lift; the list never moves.
  fingerDrag({160, 290}, {0, -100});
  ASSERT_GE(presses->panStates.size(), 2u);
  EXPECT_EQ(presses->panStates.front(), UIGestureRecognizerStateBegan);
  EXPECT_EQ(presses->panStates.back(), UIGestureRecognizerStateEnded);
  EXPECT_EQ(list->contentOffset(), CGPointZero);
}

TEST_F(ScrollingByTouchTest, TheFingerDragsUntilItLiftsOrIsCancelled) {
  // On the list's own background, above the button.
  auto touch = window->beginTouchAtPoint({160, 90});
  ASSERT_TRUE(touch);
  window->moveTouch(touch, {160, 40});
  EXPECT_TRUE(list->isDragging());
  EXPECT_EQ(list->contentOffset().y, 50);
  // Past the top the content follows at half the finger's speed; the release settles at the top.
  window->moveTouch(touch, {160, 140});
  EXPECT_LT(list->contentOffset().y, 0);
  window->cancelTouch(touch);
  driver.runUntilIdle();
  EXPECT_FALSE(list->isDragging());
  EXPECT_EQ(list->contentOffset().y, 0);
  EXPECT_FALSE(window->hasActiveTouch());
}

}  // namespace
