/*
 * Grows the button's touch area and forwards touch down, touch up outside and touch cancel to a
 * weakly held delegate. Each action finds the button through its sender, so the registrations
 * capture no pointer to it. Touch up inside is not registered here; the owner adds its own action
 * for it.
 */
#include "broadcast/DRQButton.h"

#include "broadcast/DRQButtonDelegate.h"

namespace {
constexpr double kDRQButtonTouchMargin = 10;

// A control event's action that reaches the button through the sender, so
// the button holds no reference to itself.
UITargetAction drqButtonAction(void (DRQButton::*method)(const std::shared_ptr<NSObject>&)) {
  return UITargetAction::makeBlock([method](const UITargetAction::Sender& sender) {
    if (auto button = std::dynamic_pointer_cast<DRQButton>(sender)) ((*button).*method)(sender);
  });
}
}  // namespace

DRQButton::DRQButton() {
  setShowsTouchWhenHighlighted(true);
  addTargetAction_forControlEvents(drqButtonAction(&DRQButton::touchedDown), UIControlEventTouchDown);
  addTargetAction_forControlEvents(drqButtonAction(&DRQButton::touchedUpOutside), UIControlEventTouchUpOutside);
  addTargetAction_forControlEvents(drqButtonAction(&DRQButton::touchCancelled), UIControlEventTouchCancel);
}

std::shared_ptr<UIView> DRQButton::hitTest_withEvent(const CGPoint& point, const std::shared_ptr<UIEvent>&) {
  const CGSize size = frame().size;
  // The area is the frame's size at origin zero grown by the margin: a 28×28 button accepts points
  // from -10 to 38 on each axis, a 48-point square.
  const CGRect area{-kDRQButtonTouchMargin, -kDRQButtonTouchMargin, size.width + 2 * kDRQButtonTouchMargin,
                    size.height + 2 * kDRQButtonTouchMargin};
  if (!CGRectContainsPoint(area, point)) return nullptr;
  // The button itself, never a subview, takes every accepted point, so touches in the margin reach
  // its control events.
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void DRQButton::touchedDown(const std::shared_ptr<NSObject>&) {
  auto self = std::static_pointer_cast<DRQButton>(shared_from_this());
  if (auto delegate = this->delegate()) delegate->buttonTouchedDown(self);
}

void DRQButton::touchedUpOutside(const std::shared_ptr<NSObject>&) {
  auto self = std::static_pointer_cast<DRQButton>(shared_from_this());
  if (auto delegate = this->delegate()) delegate->buttonTouchedUpOutside(self);
}

void DRQButton::touchCancelled(const std::shared_ptr<NSObject>&) {
  auto self = std::static_pointer_cast<DRQButton>(shared_from_this());
  if (auto delegate = this->delegate()) delegate->buttonTouchCancelled(self);
}
