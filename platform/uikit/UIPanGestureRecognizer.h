#pragma once

#include "uikit/UIGestureRecognizer.h"

// Recognizes a drag: begins once the touch has moved 10 points, changes with
// each move, ends when the touch ends.
class UIPanGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;

  // How far the touch has moved since the gesture began (or since the last
  // setTranslation), in the view's coordinate scale.
  CGPoint translationInView(const std::shared_ptr<UIView>& view) const;
  void setTranslation_inView(const CGPoint& translation, const std::shared_ptr<UIView>& view);

  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

 private:
  CGPoint origin_{};  // screen point the translation is measured from
};
