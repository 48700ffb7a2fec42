#pragma once

#include "uikit/UIButton.h"

// A navigation-bar button that sits closer to the screen edge than the bar
// places it, and tracks only touches that begin inside `touchRect`.
class XBNavCustomButton : public UIButton {
 public:
  XBNavCustomButton();
  explicit XBNavCustomButton(const CGRect& frame);

  // Where a touch must begin, in the button's own coordinates; (0, 0, 60, 40).
  CGRect touchRect() const { return touchRect_; }
  void setTouchRect(const CGRect& rect) { touchRect_ = rect; }

  // Whether the button lies in the left half of its superview.
  bool isLeftButton() const;
  // Moves the x outwards (16 points from system 7.0 on, 5 before) before
  // handing the frame to the base.
  void setFrame(const CGRect& frame) override;
  // Passes on only touches that begin inside touchRect.
  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

 private:
  CGRect touchRect_{0, 0, 60, 40};
};
