/*
 * Shows only the route button and reports the phases of a touch on it through a long-press
 * recognizer. The recognizer's block finds the view through recognizer->view() and calls
 * pressed(), which turns the gesture's state into a delegate call.
 */
#include "broadcast/DRQAirplayView.h"

#include "broadcast/DRQAirplayViewDelegate.h"
#include "uikit/UILongPressGestureRecognizer.h"

DRQAirplayView::DRQAirplayView() {
  setShowsRouteButton(true);
  setShowsVolumeSlider(false);
  // The action reaches this view through the recognizer, which holds no
  // reference to it.
  pressGesture_ = std::make_shared<UILongPressGestureRecognizer>(
      UITargetAction::makeBlock([](const UITargetAction::Sender& sender) {
        auto recognizer = std::dynamic_pointer_cast<UIGestureRecognizer>(sender);
        if (!recognizer) return;
        if (auto view = std::dynamic_pointer_cast<DRQAirplayView>(recognizer->view())) view->pressed(recognizer);
      }));
  // With 0.01 s the press begins almost as the finger lands, so Began stands in for a touch down,
  // while the touch still reaches the route button.
  pressGesture_->setMinimumPressDuration(0.01);
  pressGesture_->setCancelsTouchesInView(false);
  addGestureRecognizer(pressGesture_);
}

void DRQAirplayView::pressed(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto keep = shared_from_this();
  auto delegate = this->delegate();
  if (!delegate || !recognizer) return;
  switch (recognizer->state()) {
    case UIGestureRecognizerStateBegan:
      delegate->airplayButtonTouchedDown();
      break;
    case UIGestureRecognizerStateEnded: {
      const CGPoint point = recognizer->locationInView(std::static_pointer_cast<UIView>(keep));
      // The location is in the view's own coordinates, so the test area is its size at origin
      // zero: a 30×22 view counts (31, 5) as outside.
      const CGRect area{0, 0, frame().size.width, frame().size.height};
      if (CGRectContainsPoint(area, point)) {
        delegate->airplayButtonTouchedUpInside();
      } else {
        delegate->airplayButtonTouchedUpOutside();
      }
      break;
    }
    case UIGestureRecognizerStateCancelled:
    case UIGestureRecognizerStateFailed:
      delegate->airplayButtonTouchFailed();
      break;
    default:
      break;
  }
}
