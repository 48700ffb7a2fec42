#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

class CAAnimation;

// Told when a layer animation starts and stops.
class CAAnimationDelegate {
 public:
  virtual ~CAAnimationDelegate() = default;
  virtual void animationDidStart(const std::shared_ptr<CAAnimation>& animation) {}
  // finished is false when the animation was removed before its end.
  virtual void animationDidStop_finished(const std::shared_ptr<CAAnimation>& animation, bool finished) {}
};

// Names of the platform's timing curves.
inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

// Key-frame calculation modes: linear goes smoothly from value to value,
// discrete jumps at each key time.
inline constexpr const char* kCAAnimationLinear = "linear";
inline constexpr const char* kCAAnimationDiscrete = "discrete";

// A named timing curve of an animation: a cubic Bézier from (0, 0) to (1, 1)
// through the platform's control points for the name (an unknown name is
// linear).
class CAMediaTimingFunction : public NSObject {
 public:
  explicit CAMediaTimingFunction(std::string name);
  static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);
  // The share of the change made at a share of the time (both 0...1).
  double progressAtTime(double time) const;

 private:
  std::string name_;
  double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

// A layer animation. The layer model value is not changed by an animation (as
// on the platform, where animations only change what is shown); the animation
// lives on its layer for duration × repeat count seconds of the run loop's
// clock, then leaves (when removedOnCompletion) and tells its delegate.
class CAAnimation : public NSObject {
 public:
  double duration() const { return duration_; }
  void setDuration(double d) { duration_ = d; }
  double repeatCount() const { return repeatCount_; }
  void setRepeatCount(double n) { repeatCount_ = n; }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool v) { removedOnCompletion_ = v; }
  const std::shared_ptr<CAMediaTimingFunction>& timingFunction() const { return timing_; }
  void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> f) { timing_ = std::move(f); }
  // The delegate is held strongly, as the platform does.
  const std::shared_ptr<CAAnimationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<CAAnimationDelegate> d) { delegate_ = std::move(d); }

  // Seconds the animation runs in all: duration (0 means 0.25) × repeats;
  // infinite for "for ever" repeat counts.
  double totalDuration() const;

 private:
  double duration_ = 0;
  double repeatCount_ = 0;
  bool removedOnCompletion_ = true;
  std::shared_ptr<CAMediaTimingFunction> timing_;
  std::shared_ptr<CAAnimationDelegate> delegate_;
};

// An animation of one layer property, named by its key path ("transform",
// "opacity", "transform.rotation.z", "position"...).
class CAPropertyAnimation : public CAAnimation {
 public:
  const std::string& keyPath() const { return keyPath_; }
  void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

 private:
  std::string keyPath_;
};

// From the model value to another. Values are held as std::any: double for
// scalar properties, CATransform3D for "transform".
class CABasicAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);
  const std::any& toValue() const { return to_; }
  void setToValue(std::any v) { to_ = std::move(v); }

 private:
  std::any to_;
};

// Through a list of values at key times (fractions of the duration).
class CAKeyframeAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& keyPath);
  const std::vector<std::any>& values() const { return values_; }
  void setValues(std::vector<std::any> v) { values_ = std::move(v); }
  const std::vector<double>& keyTimes() const { return keyTimes_; }
  void setKeyTimes(std::vector<double> t) { keyTimes_ = std::move(t); }
  const std::vector<std::shared_ptr<CAMediaTimingFunction>>& timingFunctions() const { return functions_; }
  void setTimingFunctions(std::vector<std::shared_ptr<CAMediaTimingFunction>> f) { functions_ = std::move(f); }
  const std::string& calculationMode() const { return calculationMode_; }
  void setCalculationMode(std::string mode) { calculationMode_ = std::move(mode); }

 private:
  std::vector<std::any> values_;
  std::vector<double> keyTimes_;
  std::vector<std::shared_ptr<CAMediaTimingFunction>> functions_;
  std::string calculationMode_ = kCAAnimationLinear;
};
