#pragma once

#include <memory>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"

// The device's screen. Its size in points is a setting: the environment
// variable ORBENTA_SCREEN ("375x667", optionally "@3" for the scale), else
// 320 × 568 points at scale 2.
class UIScreen : public NSObject {
 public:
  static std::shared_ptr<UIScreen> mainScreen();

  // (0, 0, width, height) in points.
  CGRect bounds() const { return bounds_; }
  double scale() const { return scale_; }
  // The bounds less the status bar (20 points at the top) while it shows.
  CGRect applicationFrame() const;

  // Changes the screen (tests, or a person choosing another phone).
  void setSize(CGSize size, double scale = 2.0);
  // Back to the setting.
  void resetToSetting();

  UIScreen();

 private:
  CGRect bounds_{};
  double scale_ = 2.0;
};
