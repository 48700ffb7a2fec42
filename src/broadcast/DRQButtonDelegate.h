#pragma once

#include <memory>

class DRQButton;

// Hears the phases of a touch on a controls button; every method is optional.
class DRQButtonDelegate {
 public:
  virtual ~DRQButtonDelegate() = default;
  virtual void buttonTouchedDown(const std::shared_ptr<DRQButton>& button) {}
  virtual void buttonTouchedUpOutside(const std::shared_ptr<DRQButton>& button) {}
  virtual void buttonTouchCancelled(const std::shared_ptr<DRQButton>& button) {}
};
