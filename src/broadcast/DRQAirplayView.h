#pragma once

#include <memory>

#include "media/MPVolumeView.h"

class DRQAirplayViewDelegate;
class UIGestureRecognizer;
class UILongPressGestureRecognizer;

// The AirPlay route button of the movie controls: the volume view with only
// its route button, and a 0.01 s long press that tells the delegate when a
// touch goes down, ends inside or outside, or fails. The tap itself stays
// with the route button, which opens the route picker.
class DRQAirplayView : public MPVolumeView {
 public:
  DRQAirplayView();

  std::shared_ptr<DRQAirplayViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DRQAirplayViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<UILongPressGestureRecognizer>& pressGesture() const { return pressGesture_; }
  void setPressGesture(std::shared_ptr<UILongPressGestureRecognizer> gesture) { pressGesture_ = std::move(gesture); }

  // The long press changed state.
  void pressed(const std::shared_ptr<UIGestureRecognizer>& recognizer);

 private:
  std::weak_ptr<DRQAirplayViewDelegate> delegate_;
  std::shared_ptr<UILongPressGestureRecognizer> pressGesture_;
};
