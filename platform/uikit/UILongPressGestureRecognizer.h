#pragma once

#include <memory>

#include "uikit/UIGestureRecognizer.h"

class NSTimer;

// Recognizes a touch held still for the minimum duration (on the run loop's
// clock): Began then, Changed while it moves, Ended when it lifts.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  ~UILongPressGestureRecognizer() override;

  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void reset() override;

 private:
  void pressHeld();
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  std::shared_ptr<NSTimer> timer_;
};
