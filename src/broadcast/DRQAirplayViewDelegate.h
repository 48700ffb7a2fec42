#pragma once

// Hears the phases of a touch on the route button; every method is optional.
class DRQAirplayViewDelegate {
 public:
  virtual ~DRQAirplayViewDelegate() = default;
  virtual void airplayButtonTouchedDown() {}
  virtual void airplayButtonTouchedUpInside() {}
  virtual void airplayButtonTouchedUpOutside() {}
  virtual void airplayButtonTouchFailed() {}
};
