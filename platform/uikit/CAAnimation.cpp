/*
 * Builds cubic timing curves from a fixed table of names and evaluates them, works out how long an
 * animation runs in all, and gives factories that return a fresh animation with only its key path
 * set. Progress comes from progressAtTime, and CALayer uses totalDuration to decide whether an end
 * timer is scheduled.
 */
#include "uikit/CAAnimation.h"

#include <algorithm>
#include <limits>

CAMediaTimingFunction::CAMediaTimingFunction(std::string name) : name_(std::move(name)) {
  struct Curve {
    const char* name;
    double x1, y1, x2, y2;
  };
  static constexpr Curve kCurves[] = {
      {kCAMediaTimingFunctionEaseIn, 0.42, 0, 1, 1},
      {kCAMediaTimingFunctionEaseOut, 0, 0, 0.58, 1},
      {kCAMediaTimingFunctionEaseInEaseOut, 0.42, 0, 0.58, 1},
      {kCAMediaTimingFunctionDefault, 0.25, 0.1, 0.25, 1},
  };
  // A name missing from the table keeps the default control points (0, 0, 1, 1), which
  // progressAtTime takes as linear and returns the time unchanged.
  for (const auto& curve : kCurves) {
    if (name_ == curve.name) {
      x1_ = curve.x1, y1_ = curve.y1, x2_ = curve.x2, y2_ = curve.y2;
      break;
    }
  }
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name) {
  return std::make_shared<CAMediaTimingFunction>(name);
}

double CAMediaTimingFunction::progressAtTime(double time) const {
  time = std::clamp(time, 0.0, 1.0);
  // Linear, and the ends of every curve, are exact.
  if (time == 0 || time == 1 || (x1_ == y1_ && x2_ == y2_)) return time;
  // One coordinate of the curve at its parameter s.
  auto bezier = [](double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
  };
  // x grows with s on these curves: find the s where x is the time by halving.
  double low = 0, high = 1, s = time;
  // Sixty halvings shrink [0, 1] to a width of 2^-60, finer than a double can tell apart near 1,
  // so s is the parameter whose x equals the time.
  for (int i = 0; i < 60; ++i) {
    s = (low + high) / 2;
    if (bezier(x1_, x2_, s) < time) {
      low = s;
    } else {
      high = s;
    }
  }
  return bezier(y1_, y2_, s);
}

double CAAnimation::totalDuration() const {
  // A duration of zero or less runs 0.25 s, and a repeat count of zero or less runs once; for
  // example, duration 0.5 with repeat count 3 gives 1.5.
  const double one = duration_ > 0 ? duration_ : 0.25;
  const double repeats = repeatCount_ > 0 ? repeatCount_ : 1;
  // Repeat counts of 1e9 or more give infinity, so CALayer schedules no end timer and the
  // animation stays until it is removed.
  if (repeats >= 1e9) return std::numeric_limits<double>::infinity();
  return one * repeats;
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
