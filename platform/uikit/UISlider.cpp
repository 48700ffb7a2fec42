/*
 * Keeps the slider's value inside [minimum, maximum] and converts between values and horizontal
 * positions. Every value change goes through setValue, which clamps the value and asks for a
 * redraw. The range setters keep minimum ≤ maximum and clamp the value again. Touch tracking turns
 * the touch's x in the slider into a value through valueForX. It sends value-changed on each move
 * only when the slider is continuous, and always on release. thumbRect places the thumb using the
 * current state's image size, or a 28-point square when there is no image.
 */
#include "uikit/UISlider.h"

#include <algorithm>

#include "graphics/UIImage.h"
#include "uikit/UITouch.h"

namespace {
// The default thumb size. valueForX also uses it as the margin at each end of the track.
constexpr double kThumb = 28;
}

UISlider::UISlider() : UISlider(CGRectZero) {}
UISlider::UISlider(const CGRect& frame) : UIControl(frame) {}

void UISlider::setValue(double value) {
  // max(minimum_, maximum_) keeps the clamp valid.
  value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  setNeedsDisplay();
}

void UISlider::setMinimumValue(double v) {
  minimum_ = v;
  // Raising the minimum above the maximum carries the maximum with it. With range 0…1,
  // setMinimumValue(5) gives 5…5 and a value of 5.
  if (maximum_ < minimum_) maximum_ = minimum_;
  setValue(value_);
}

void UISlider::setMaximumValue(double v) {
  maximum_ = v;
  if (minimum_ > maximum_) minimum_ = maximum_;
  setValue(value_);
}

std::shared_ptr<UIImage> UISlider::thumbImageForState(unsigned state) const {
  auto it = thumbs_.find(state);
  // An entry with a null image falls back to the normal state's image.
  if (it != thumbs_.end() && it->second) return it->second;
  it = thumbs_.find(UIControlStateNormal);
  return it == thumbs_.end() ? nullptr : it->second;
}

CGRect UISlider::thumbRect() const {
  const CGRect b = bounds();
  const double span = maximum_ - minimum_;
  // An empty range puts the thumb at the left edge.
  const double t = span > 0 ? (value_ - minimum_) / span : 0;
  CGSize size{kThumb, kThumb};
  if (auto image = currentThumbImage()) size = image->size();
  // For example, with width 200, a 28-point thumb and t = 0.5, x is 86 and the thumb's centre is
  // at 100.
  const double x = b.origin.x + (b.size.width - size.width) * t;
  return CGRectMake(x, b.origin.y + (b.size.height - size.height) / 2, size.width, size.height);
}

double UISlider::valueForX(double x) const {
  const double w = bounds().size.width - kThumb;
  // With width 228, w is 200, and x = 114 gives t = (114 − 14) / 200 = 0.5. Positions past either
  // end clamp to the minimum or the maximum.
  const double t = w > 0 ? std::clamp((x - kThumb / 2) / w, 0.0, 1.0) : 0;
  return minimum_ + t * (maximum_ - minimum_);
}

void UISlider::trackTo(const std::shared_ptr<UITouch>& touch) {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  setValue(valueForX(touch->locationInView(self).x));
}

bool UISlider::beginTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                const std::shared_ptr<UIEvent>&) {
  trackTo(touch);
  if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}

bool UISlider::continueTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                   const std::shared_ptr<UIEvent>&) {
  trackTo(touch);
  if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}

void UISlider::endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch, const std::shared_ptr<UIEvent>&) {
  trackTo(touch);
  // Release always sends value-changed, even when the slider isn't continuous.
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::userSlideToValue(double value) {
  // A disabled slider keeps its value and sends nothing.
  if (!isEnabled()) return;
  // What a finger sends: down on the thumb, the value while it moves, up where it stops.
  sendActionsForControlEvents(UIControlEventTouchDown);
  setValue(value);
  sendActionsForControlEvents(UIControlEventValueChanged);
  sendActionsForControlEvents(UIControlEventTouchUpInside);
}

// The height is always 34, and the width is at least 118.
CGSize UISlider::sizeThatFits(const CGSize& size) const { return {std::max(size.width, 118.0), 34}; }
