#pragma once

#include "uikit/UIGestureRecognizer.h"

// Recognizes a touch that ends within 10 points of where it began.
class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;

  // Taps in a row the gesture needs (a touch carries its tap count).
  void setNumberOfTapsRequired(int n) { tapsRequired_ = n; }

  void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

 private:
  int tapsRequired_ = 1;
};
