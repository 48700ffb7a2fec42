/*
 * The base recognizer records the first touch and its window start point, keeps a list of distinct
 * target actions, and moves through states with setState, which consults the delegate on leaving
 * Possible, calls the window's hook, then sends the actions. Tap, pan and long press read
 * movedDistance: a tap fails beyond 10 points or with too few taps, a pan begins at 10 points and
 * tracks screen translation, a long press begins when a main-run-loop timer fires unless the
 * finger moved past its allowance. reset returns to Possible and drops the touch, hook and any
 * timer.
 */
#include "uikit/UIGestureRecognizer.h"

#include <cmath>

#include "foundation/RunLoop.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UILongPressGestureRecognizer.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

// ---------------------------------------------------------------- base

UIGestureRecognizer::UIGestureRecognizer(UITargetAction action) { addTargetAction(std::move(action)); }

void UIGestureRecognizer::addTargetAction(UITargetAction action) {
  // Duplicates are found with sameAs, so adding the same target and method twice still invokes it
  // once.
  for (const auto& existing : actions_) {
    if (existing.sameAs(action)) return;
  }
  actions_.push_back(std::move(action));
}

std::shared_ptr<UIView> UIGestureRecognizer::view() const { return uikit_internal::sharedOrAlias(view_); }

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
  if (!touch_) return CGPointZero;
  return touch_->locationInView(view);
}

double UIGestureRecognizer::movedDistance() const {
  if (!touch_) return 0;
  // nullptr asks for window coordinates, matching startInWindow_; a move of 6 right and 8 down
  // gives hypot 10.
  const CGPoint p = touch_->locationInView(nullptr);
  return std::hypot(p.x - startInWindow_.x, p.y - startInWindow_.y);
}

void UIGestureRecognizer::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  if (touches.empty()) return;
  touch_ = touches.front();
  startInWindow_ = touch_->locationInView(nullptr);
}

void UIGestureRecognizer::touchesMoved_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {}
void UIGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {}

void UIGestureRecognizer::touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  // An active gesture is cancelled through setState so its actions see Cancelled; one still
  // Possible just fails, with no actions sent.
  if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateCancelled);
  } else if (state_ == UIGestureRecognizerStatePossible) {
    state_ = UIGestureRecognizerStateFailed;
  }
}

void UIGestureRecognizer::reset() {
  state_ = UIGestureRecognizerStatePossible;
  touch_ = nullptr;
  hook_ = nullptr;
}

void UIGestureRecognizer::fail() {
  if (state_ == UIGestureRecognizerStatePossible) state_ = UIGestureRecognizerStateFailed;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
  // keep holds the recognizer alive while the delegate, hook and actions run, so the recognizer
  // must already be owned by a shared_ptr.
  auto keep = std::static_pointer_cast<UIGestureRecognizer>(shared_from_this());
  // Only leaving Possible for Began or Ended counts as starting, so Changed never asks the
  // delegate again, while a tap going straight to Ended does.
  const bool starting = state_ == UIGestureRecognizerStatePossible &&
                        (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded);
  if (starting) {
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(keep)) {
      state_ = UIGestureRecognizerStateFailed;
      return;
    }
  }
  state_ = state;
  if (starting && hook_) {
    // The hook is copied before the call so it stays valid if the call replaces or clears hook_.
    auto hook = hook_;
    hook(*this);
  }
  if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged ||
      state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled) {
    // Actions are copied for the same reason: an action may add targets while the loop runs.
    auto actions = actions_;
    auto sender = std::static_pointer_cast<NSObject>(keep);
    for (const auto& action : actions) action.invoke(sender);
  }
}

// ---------------------------------------------------------------- tap

void UITapGestureRecognizer::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  // A tap moved more than 10 points from its start stops being a tap; exactly 10 still counts.
  if (state() == UIGestureRecognizerStatePossible && movedDistance() > 10) fail();
}

void UITapGestureRecognizer::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  if (state() != UIGestureRecognizerStatePossible) return;
  // Fails when the finger moved too far or the touch's tap count is below tapsRequired_, e.g. one
  // tap on a recognizer needing two.
  if (movedDistance() > 10 || (touch_ && touch_->tapCount() < tapsRequired_)) {
    fail();
    return;
  }
  setState(UIGestureRecognizerStateEnded);
}

// ---------------------------------------------------------------- pan

// The translation is the finger's way on the screen, so a view that the pan
// moves (its window too) does not take its own move away from it.
CGPoint UIPanGestureRecognizer::translationInView(const std::shared_ptr<UIView>&) const {
  if (!touch_) return CGPointZero;
  const CGPoint p = touch_->screenLocation();
  return {p.x - origin_.x, p.y - origin_.y};
}

void UIPanGestureRecognizer::setTranslation_inView(const CGPoint& translation, const std::shared_ptr<UIView>&) {
  if (!touch_) return;
  const CGPoint p = touch_->screenLocation();
  origin_ = {p.x - translation.x, p.y - translation.y};
}

void UIPanGestureRecognizer::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  UIGestureRecognizer::touchesBegan_withEvent(touches, event);
  // Translation is measured from the screen position; startInWindow_ is only used when there is no
  // touch.
  origin_ = touch_ ? touch_->screenLocation() : startInWindow_;
}

void UIPanGestureRecognizer::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  if (!touch_) return;
  if (state() == UIGestureRecognizerStatePossible) {
    // Began fires at 10 points or more, unlike the tap's strict limit, so a move of exactly 10
    // keeps a tap possible and begins a pan.
    if (movedDistance() >= 10) setState(UIGestureRecognizerStateBegan);
  } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateChanged);
  }
}

void UIPanGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateEnded);
  } else {
    fail();
  }
}

void UIPanGestureRecognizer::touchesCancelled_withEvent(const UITouchSet& touches,
                                                        const std::shared_ptr<UIEvent>& event) {
  UIGestureRecognizer::touchesCancelled_withEvent(touches, event);
}

// ---------------------------------------------------------------- long press

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() {
  if (timer_) timer_->invalidate();
}

void UILongPressGestureRecognizer::touchesBegan_withEvent(const UITouchSet& touches,
                                                          const std::shared_ptr<UIEvent>& event) {
  UIGestureRecognizer::touchesBegan_withEvent(touches, event);
  if (timer_) timer_->invalidate();
  std::weak_ptr<UILongPressGestureRecognizer> weak =
      std::static_pointer_cast<UILongPressGestureRecognizer>(shared_from_this());
  // The timer holds only a weak pointer, so a pending wait does not keep a released recognizer
  // alive; the earlier timer is invalidated first so a new touch restarts the wait.
  timer_ = RunLoop::main().dispatchAfter(minimumPressDuration_, [weak] {
    if (auto self = weak.lock()) self->pressHeld();
  });
}

void UILongPressGestureRecognizer::pressHeld() {
  // The fired timer is forgotten first; Began only follows if nothing failed the press and a touch
  // is still held.
  timer_ = nullptr;
  if (state() == UIGestureRecognizerStatePossible && touch_) setState(UIGestureRecognizerStateBegan);
}

void UILongPressGestureRecognizer::touchesMoved_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  if (state() == UIGestureRecognizerStatePossible) {
    if (movedDistance() > allowableMovement_) {
      if (timer_) timer_->invalidate();
      timer_ = nullptr;
      fail();
    }
  } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateChanged);
  }
}

void UILongPressGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  // Lifting before the timer fired fails the press rather than recognizing it.
  if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateEnded);
  } else {
    fail();
  }
}

void UILongPressGestureRecognizer::touchesCancelled_withEvent(const UITouchSet& touches,
                                                              const std::shared_ptr<UIEvent>& event) {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  UIGestureRecognizer::touchesCancelled_withEvent(touches, event);
}

void UILongPressGestureRecognizer::reset() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  UIGestureRecognizer::reset();
}
