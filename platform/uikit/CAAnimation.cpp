#include "uikit/CAAnimation.h"

#include <limits>

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name) {
  return std::make_shared<CAMediaTimingFunction>(name);
}

double CAAnimation::totalDuration() const {
  const double one = duration_ > 0 ? duration_ : 0.25;
  const double repeats = repeatCount_ > 0 ? repeatCount_ : 1;
  if (repeats >= 1e9) return std::numeric_limits<double>::infinity();
  return beginTime_ + one * repeats * (autoreverses_ ? 2 : 1);
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto a = std::make_shared<CABasicAnimation>();
  a->setKeyPath(keyPath);
  return a;
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto a = std::make_shared<CAKeyframeAnimation>();
  a->setKeyPath(keyPath);
  return a;
}
