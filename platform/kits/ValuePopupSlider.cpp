/*
 * Keeps a value label floating above a UISlider's thumb. updatePopUp refreshes the label's font,
 * text, background colour and horizontal position from the current state, so every setter and
 * tracking callback calls it after the value or style changes. Touch tracking and userSlideToValue
 * show the label, then hidePopUpLater fades it to alpha 0 after ValuePopupHideDelay; a new show
 * cancels any pending hide. Visibility is carried by alpha alone.
 */
#include "kits/ValuePopupSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/CALayer.h"
#include "uikit/UILabel.h"

namespace {
constexpr double kValuePopupWidth = 80;
constexpr double kValuePopupHeight = 36;
}  // namespace

ValuePopupSlider::ValuePopupSlider() : ValuePopupSlider(CGRectZero) {}

ValuePopupSlider::ValuePopupSlider(const CGRect& frame) : UISlider(frame) { setUpPopUp(); }

void ValuePopupSlider::setUpPopUp() {
  font_ = UIFont::boldSystemFontOfSize(22);
  textColor_ = UIColor::whiteColor();
  colors_ = {UIColor::colorWithWhite_alpha(0.2, 0.9)};
  // Sits 6 points above the slider's top edge, outside its bounds, and starts at alpha 0.
  popUp_ = std::make_shared<UILabel>(CGRect{0, -kValuePopupHeight - 6, kValuePopupWidth, kValuePopupHeight});
  popUp_->setTextAlignment(NSTextAlignmentCenter);
  // The label takes no touches, so it does not block touches meant for the slider.
  popUp_->setUserInteractionEnabled(false);
  popUp_->layer()->setCornerRadius(6);
  popUp_->setAlpha(0);
  addSubview(popUp_);
  updatePopUp();
}

void ValuePopupSlider::setNumberStyle(ValuePopupNumberStyle style) {
  numberStyle_ = style;
  updatePopUp();
}

void ValuePopupSlider::setFont(std::shared_ptr<UIFont> font) {
  // A null font is ignored, so font_ is never null.
  if (!font) return;
  font_ = std::move(font);
  updatePopUp();
}

void ValuePopupSlider::setPopUpViewAnimatedColors(std::vector<std::shared_ptr<UIColor>> colors) {
  // Null entries are dropped; a list that is empty afterwards leaves the previous colours in
  // place, so colors_ always has at least one entry.
  colors.erase(std::remove(colors.begin(), colors.end(), nullptr), colors.end());
  if (colors.empty()) return;
  colors_ = std::move(colors);
  updatePopUp();
}

std::string ValuePopupSlider::formattedValue() const {
  // Rounds the value after scaling: 0.456 becomes 45.6, then 46, then "46%".
  if (numberStyle_ == ValuePopupNumberStylePercent) return NumberText::fixed(std::round(value() * 100), 0) + "%";
  return NumberText::fixed(value(), 2);
}

std::shared_ptr<UIColor> ValuePopupSlider::popUpViewColor() const {
  // A single colour is used as is, with no interpolation.
  if (colors_.size() == 1) return colors_.front();
  const double span = maximumValue() - minimumValue();
  // Position in the range, clamped to 0…1; an empty or inverted range picks the first colour.
  const double fraction = span > 0 ? std::clamp((value() - minimumValue()) / span, 0.0, 1.0) : 0.0;
  // With three colours on 0…1 and a value of 0.75, the position is 1.5, so the colour is halfway
  // between the second and third colours; at the maximum the position is 2 and upper is clamped to
  // 2.
  const double position = fraction * static_cast<double>(colors_.size() - 1);
  const auto lower = static_cast<std::size_t>(std::floor(position));
  const auto upper = std::min(lower + 1, colors_.size() - 1);
  const double t = position - static_cast<double>(lower);
  const auto& a = colors_[lower];
  const auto& b = colors_[upper];
  return UIColor::colorWithRed_green_blue_alpha(
      a->red() + (b->red() - a->red()) * t, a->green() + (b->green() - a->green()) * t,
      a->blue() + (b->blue() - a->blue()) * t, a->alpha() + (b->alpha() - a->alpha()) * t);
}

// Near-zero alpha counts as hidden, as does a hidden label.
bool ValuePopupSlider::isPopUpShowing() const { return popUp_->alpha() > 0.01 && !popUp_->isHidden(); }

void ValuePopupSlider::updatePopUp() {
  popUp_->setFont(font_);
  popUp_->setTextColor(textColor_);
  popUp_->setText(formattedValue());
  popUp_->setBackgroundColor(popUpViewColor());
  // thumbRect follows the current value, so this must run after the base class has moved the
  // value.
  const CGRect thumb = thumbRect();
  const double centreX = thumb.origin.x + thumb.size.width / 2;
  popUp_->setFrame({centreX - kValuePopupWidth / 2, -kValuePopupHeight - 6, kValuePopupWidth, kValuePopupHeight});
}

void ValuePopupSlider::showPopUp() {
  if (hideTimer_) {
    hideTimer_->invalidate();
    hideTimer_.reset();
  }
  updatePopUp();
  popUp_->setAlpha(1);
}

void ValuePopupSlider::hidePopUpLater() {
  // Replaces any pending hide, so only the latest end of a touch counts.
  if (hideTimer_) hideTimer_->invalidate();
  std::weak_ptr<NSObject> weak = weak_from_this();
  // The raw pointer is used only after the weak lock succeeds, and that lock keeps the object
  // alive while it is used.
  ValuePopupSlider* raw = this;
  hideTimer_ = RunLoop::main().dispatchAfter(ValuePopupHideDelay, [weak, raw] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared first, so a later showPopUp finds no pending hide to cancel.
    raw->hideTimer_.reset();
    raw->popUp_->setAlpha(0);
  });
}

bool ValuePopupSlider::beginTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                        const std::shared_ptr<UIEvent>& event) {
  // Shown before the base class handles the touch, then refreshed again because that handling may
  // move the value to the touch point.
  showPopUp();
  const bool tracking = UISlider::beginTrackingWithTouch_withEvent(touch, event);
  updatePopUp();
  return tracking;
}

bool ValuePopupSlider::continueTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                           const std::shared_ptr<UIEvent>& event) {
  const bool tracking = UISlider::continueTrackingWithTouch_withEvent(touch, event);
  updatePopUp();
  return tracking;
}

void ValuePopupSlider::endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                      const std::shared_ptr<UIEvent>& event) {
  UISlider::endTrackingWithTouch_withEvent(touch, event);
  updatePopUp();
  hidePopUpLater();
}

void ValuePopupSlider::cancelTrackingWithEvent(const std::shared_ptr<UIEvent>& event) {
  UISlider::cancelTrackingWithEvent(event);
  hidePopUpLater();
}

void ValuePopupSlider::userSlideToValue(double value) {
  // A disabled slider ignores slides entirely, and no popup appears.
  if (!isEnabled()) return;
  showPopUp();
  UISlider::userSlideToValue(value);
  updatePopUp();
  hidePopUpLater();
}

std::string ValuePopupSlider::description() const {
  std::string text = "slider " + formattedValue();
  if (isPopUpShowing()) text += " [popup " + formattedValue() + "]";
  return text;
}
