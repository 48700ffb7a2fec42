#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"

enum UIUserInterfaceIdiom {
  UIUserInterfaceIdiomPhone = 0,
  UIUserInterfaceIdiomPad = 1,
};

enum UIDeviceOrientation {
  UIDeviceOrientationUnknown = 0,
  UIDeviceOrientationPortrait = 1,
  UIDeviceOrientationPortraitUpsideDown = 2,
  UIDeviceOrientationLandscapeLeft = 3,
  UIDeviceOrientationLandscapeRight = 4,
};

// The device the application runs on: a phone with system "7.0" that supports
// multitasking (all three settable for tests).
class UIDevice : public NSObject {
 public:
  static std::shared_ptr<UIDevice> currentDevice();

  const std::string& systemVersion() const { return systemVersion_; }
  UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
  bool isMultitaskingSupported() const { return multitasking_; }

  void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
  void setMultitaskingSupported(bool supported) { multitasking_ = supported; }
  // A phone (the default) or a tablet.
  void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }
  // Back to a phone with system "7.0" and multitasking.
  void resetForTesting();

 private:
  std::string systemVersion_ = "7.0";
  bool multitasking_ = true;
  UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiomPhone;
};
