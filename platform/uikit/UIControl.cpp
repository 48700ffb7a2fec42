/*
 * Keeps the enabled, selected and highlighted bits, folds them into one state mask, and drives
 * them from touches. touchesBegan starts tracking and highlights, touchesMoved follows the finger
 * in and out of a 70-point margin, and touchesEnded or touchesCancelled stop tracking and send the
 * closing event. Every setter that actually changes a bit calls stateDidChange so a subclass can
 * redraw. Registrations pair a target action with an event mask; sending first drops expired
 * targets, then invokes a copy of the list.
 */
#include "uikit/UIControl.h"

#include <algorithm>

#include "uikit/UIEvent.h"
#include "uikit/UITouch.h"

void UIControl::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling also clears the highlight, so a disabled control never reports Highlighted while a
  // finger is still down.
  if (!enabled) highlighted_ = false;
  stateDidChange();
}

void UIControl::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

// Bits are ORed together: a selected, disabled control gives 4|2 = 6, and with no bit set the
// result is Normal (0).
unsigned UIControl::state() const {
  unsigned s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  if (selected_) s |= UIControlStateSelected;
  return s;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
  hAlign_ = a;
  setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
  vAlign_ = a;
  setNeedsLayout();
}

void UIControl::addTargetAction_forControlEvents(UITargetAction action, unsigned events) {
  // Registering the same action again merges the masks instead of adding an entry, so it is still
  // invoked once per send.
  for (auto& r : registrations_) {
    if (r.action.sameAs(action)) {
      r.events |= events;
      return;
    }
  }
  registrations_.push_back({std::move(action), events});
}

void UIControl::removeTargetAction_forControlEvents(const UITargetAction& action, unsigned events) {
  for (auto& r : registrations_) {
    if (r.action.sameAs(action)) r.events &= ~events;
  }
  // Only registrations whose mask has dropped to 0 are erased; a partial removal keeps the entry
  // with its remaining events.
  registrations_.erase(
      std::remove_if(registrations_.begin(), registrations_.end(), [](const auto& r) { return r.events == 0; }),
      registrations_.end());
}

std::size_t UIControl::actionCountForControlEvents(unsigned events) const {
  return static_cast<std::size_t>(std::count_if(registrations_.begin(), registrations_.end(), [&](const auto& r) {
    return (r.events & events) != 0 && !r.action.isExpired();
  }));
}

void UIControl::sendActionsForControlEvents(unsigned events) {
  // The strong reference keeps the control alive while actions run, even if one removes it from
  // its owner; a control not owned by a shared_ptr sends nothing.
  auto keep = weak_from_this().lock();
  if (!keep) return;
  registrations_.erase(
      std::remove_if(registrations_.begin(), registrations_.end(), [](const auto& r) { return r.action.isExpired(); }),
      registrations_.end());
  auto list = registrations_;  // actions may change the registrations
  for (const auto& r : list) {
    if (r.events & events) r.action.invoke(keep);
  }
}

bool UIControl::touchIsInside(const std::shared_ptr<UITouch>& touch) {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  const CGPoint p = touch->locationInView(self);
  // The platform keeps a touch "inside" up to 70 points around the control.
  return CGRectContainsPoint(CGRectInset(bounds(), -70, -70), p);
}

void UIControl::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (touches.empty() || !enabled_) return;
  auto keep = weak_from_this().lock();
  const auto& touch = touches.front();
  // A subclass returning false here gets no highlight, no TouchDown, and no move or end handling
  // for this touch.
  tracking_ = beginTrackingWithTouch_withEvent(touch, event);
  if (!tracking_) return;
  touchInside_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (touches.empty() || !tracking_) return;
  auto keep = weak_from_this().lock();
  const auto& touch = touches.front();
  const bool inside = touchIsInside(touch);
  const bool wasInside = touchInside_;
  touchInside_ = inside;
  tracking_ = continueTrackingWithTouch_withEvent(touch, event);
  setHighlighted(inside);
  unsigned events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
  // Crossing the margin adds Enter or Exit: moving out sends DragOutside|DragExit, a further move
  // outside sends DragOutside only.
  if (inside != wasInside) events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
  sendActionsForControlEvents(events);
}

void UIControl::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (touches.empty() || !tracking_) return;
  auto keep = weak_from_this().lock();
  const auto& touch = touches.front();
  const bool inside = touchIsInside(touch);
  tracking_ = false;
  touchInside_ = inside;
  setHighlighted(false);
  endTrackingWithTouch_withEvent(touch, event);
  // The highlight is cleared before the end hook runs, and no touch-up is sent if the control
  // became disabled during the touch.
  if (enabled_) sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (!tracking_) return;
  auto keep = weak_from_this().lock();
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  cancelTrackingWithEvent(event);
  sendActionsForControlEvents(UIControlEventTouchCancel);
}
