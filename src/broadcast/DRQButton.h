#pragma once

#include <memory>

#include "uikit/UIButton.h"

class DRQButtonDelegate;

// A button of the movie controls: it takes touches up to 10 points beyond
// each edge and tells its delegate when a touch goes down, ends outside or
// is cancelled (the controls keep their bars on screen while it is held).
class DRQButton : public UIButton {
 public:
  DRQButton();

  std::shared_ptr<DRQButtonDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DRQButtonDelegate> delegate) { delegate_ = std::move(delegate); }

  // The button itself for a point inside its frame's size grown by 10 points
  // on every side; nullptr otherwise.
  std::shared_ptr<UIView> hitTest_withEvent(const CGPoint& point, const std::shared_ptr<UIEvent>& event) override;

  void touchedDown(const std::shared_ptr<NSObject>& sender);
  void touchedUpOutside(const std::shared_ptr<NSObject>& sender);
  void touchCancelled(const std::shared_ptr<NSObject>& sender);

 private:
  std::weak_ptr<DRQButtonDelegate> delegate_;
};
