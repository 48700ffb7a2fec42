/*
 * Places a navigation-bar button nearer the screen edge by shifting every frame it is given
 * outward, and ignores touches that begin outside its touch rectangle.
 */
#include "framework/XBNavCustomButton.h"

#include "foundation/NumberText.h"
#include "uikit/UIDevice.h"
#include "uikit/UITouch.h"

XBNavCustomButton::XBNavCustomButton() : XBNavCustomButton(CGRectZero) {}

XBNavCustomButton::XBNavCustomButton(const CGRect& frame) : UIButton(frame) {
  touchRect_ = CGRectMake(0, 0, 60, 40);
  setExclusiveTouch(true);
}

bool XBNavCustomButton::isLeftButton() const {
  // Without a superview the half-width is 0, so only an x below 0 counts as left.
  const double superWidth = superviewPtr() ? superviewPtr()->frame().size.width : 0;
  return frame().origin.x < superWidth / 2;
}

void XBNavCustomButton::setFrame(const CGRect& frame) {
  const float systemVersion = static_cast<float>(NumberText::leading(UIDevice::currentDevice()->systemVersion()));
  const bool left = isLeftButton();
  const double shift = systemVersion >= 7.0f ? 16 : 5;
  CGRect moved = frame;
  // A left button at x 20 is set at x 4 on system 7 or later; a right one at x 300 goes to 316.
  moved.origin.x += left ? -shift : shift;
  UIButton::setFrame(moved);
}

void XBNavCustomButton::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (touches.empty() || !touches.front()) return;
  const CGPoint point = touches.front()->locationInView(self<UIView>());
  // Touches starting outside touchRect never reach UIButton, so the button does not highlight or
  // fire for them.
  if (CGRectContainsPoint(touchRect_, point)) UIButton::touchesBegan_withEvent(touches, event);
}
