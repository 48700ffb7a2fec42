#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"
#include "uikit/UITargetAction.h"
#include "uikit/UITouch.h"

class UIEvent;
class UIGestureRecognizer;
class UIView;

enum UIGestureRecognizerState {
  UIGestureRecognizerStatePossible = 0,
  UIGestureRecognizerStateBegan = 1,
  UIGestureRecognizerStateChanged = 2,
  UIGestureRecognizerStateEnded = 3,
  UIGestureRecognizerStateCancelled = 4,
  UIGestureRecognizerStateFailed = 5,
  UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

// Lets an owner filter a recognizer's touches and starts.
class UIGestureRecognizerDelegate {
 public:
  virtual ~UIGestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(const std::shared_ptr<UIGestureRecognizer>& recognizer) { return true; }
  // false keeps the touch away from the recognizer (it then never recognizes it).
  virtual bool gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<UIGestureRecognizer>& recognizer,
                                                    const std::shared_ptr<UITouch>& touch) {
    return true;
  }
  virtual bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
      const std::shared_ptr<UIGestureRecognizer>& recognizer, const std::shared_ptr<UIGestureRecognizer>& other) {
    return false;
  }
};

// Turns the touches of a view (and its subviews) into a gesture and sends its
// actions (sender: the recognizer) when it is recognized. The window feeds it
// the touches that begin in its view's subtree before the view gets them; a
// recognized gesture with cancelsTouchesInView cancels the view's touches.
// A tap recognizer on an ancestor of a control does not take the control's
// taps (the control wins, as on the platform).
class UIGestureRecognizer : public NSObject {
 public:
  UIGestureRecognizer() = default;
  explicit UIGestureRecognizer(UITargetAction action);

  // Adds an action (a registration of the same target and method is kept once).
  void addTargetAction(UITargetAction action);

  UIGestureRecognizerState state() const { return state_; }
  // The view it is attached to.
  std::shared_ptr<UIView> view() const;
  UIView* viewPtr() const { return view_; }
  bool isEnabled() const { return enabled_; }
  std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }

  // Where the current (or last) touch is, in a view's coordinates (nullptr:
  // window coordinates).
  CGPoint locationInView(const std::shared_ptr<UIView>& view) const;

  // --- Fed by the window ---
  virtual void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  virtual void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  virtual void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  virtual void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  // Back to Possible, forgetting the touch (after each touch sequence).
  virtual void reset();
  // Forces the Failed state (another recognizer won).
  void fail();

  // Used by UIView: the view it is attached to.
  void setViewPtr(UIView* view) { view_ = view; }
  // Used by the window: told when this recognizer begins or recognizes.
  void setRecognizeHook(std::function<void(UIGestureRecognizer&)> hook) { hook_ = std::move(hook); }

 protected:
  // Moves to a state; Began, Changed, Ended and Cancelled send the actions.
  // Began and Ended (recognized) are refused when the delegate says the
  // gesture should not begin (it fails instead).
  void setState(UIGestureRecognizerState state);
  // Distance of the touch from where it began, in window coordinates.
  double movedDistance() const;
  std::shared_ptr<UITouch> touch_;
  CGPoint startInWindow_{};

 private:
  UIView* view_ = nullptr;
  UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
  bool enabled_ = true;
  std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
  bool cancelsTouchesInView_ = true;
  std::vector<UITargetAction> actions_;
  std::function<void(UIGestureRecognizer&)> hook_;
};
