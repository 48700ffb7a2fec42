#pragma once

#include <map>
#include <memory>

#include "uikit/UIControl.h"

class UIColor;
class UIImage;

// A value between a minimum and a maximum picked by dragging a thumb along a
// track. A touch moves the value to where it is along the track and sends
// value-changed (continuously while it moves, or once at the end).
class UISlider : public UIControl {
 public:
  UISlider();
  explicit UISlider(const CGRect& frame);

  double value() const { return value_; }
  // Clamped to the range; sends nothing.
  void setValue(double value);
  double minimumValue() const { return minimum_; }
  void setMinimumValue(double v);
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double v);
  void setContinuous(bool v) { continuous_ = v; }
  const std::shared_ptr<UIColor>& minimumTrackTintColor() const { return minTint_; }
  void setMinimumTrackTintColor(std::shared_ptr<UIColor> c) { minTint_ = std::move(c); }
  const std::shared_ptr<UIColor>& maximumTrackTintColor() const { return maxTint_; }
  void setMaximumTrackTintColor(std::shared_ptr<UIColor> c) { maxTint_ = std::move(c); }
  const std::shared_ptr<UIColor>& thumbTintColor() const { return thumbTint_; }
  std::shared_ptr<UIImage> thumbImageForState(unsigned state) const;
  std::shared_ptr<UIImage> currentThumbImage() const { return thumbImageForState(state()); }

  // Where the thumb's centre is for the current value (bounds coordinates).
  CGRect thumbRect() const;
  // The value at a horizontal position in the bounds.
  double valueForX(double x) const;
  // A person drags the thumb to a value: touch down, value changed and touch
  // up inside are sent as a finger's drag sends them.
  virtual void userSlideToValue(double value);

  bool beginTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                        const std::shared_ptr<UIEvent>& event) override;
  bool continueTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                           const std::shared_ptr<UIEvent>& event) override;
  void endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                      const std::shared_ptr<UIEvent>& event) override;
  CGSize sizeThatFits(const CGSize& size) const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;

 private:
  void trackTo(const std::shared_ptr<UITouch>& touch);
  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 1;
  bool continuous_ = true;
  std::shared_ptr<UIColor> minTint_, maxTint_, thumbTint_;
  std::map<unsigned, std::shared_ptr<UIImage>> thumbs_;
};
