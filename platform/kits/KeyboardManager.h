#pragma once

#include <memory>

#include "foundation/NSObject.h"

// The process-wide keyboard manager: one switch that screens turn on or off
// as they load, plus the two settings a screen may change while it is on
// (close the keyboard on a touch outside the text field, the automatic
// toolbar above the keyboard). The stand-in keeps the settings so screens
// and tests can read them; it moves no views. Main thread only.
class KeyboardManager : public NSObject {
 public:
  // The one manager of the process (made on first use).
  static std::shared_ptr<KeyboardManager> sharedManager();
  // Puts the shared manager back to its first state (for tests).
  static void resetForTesting();

  // The global switch; on until a screen switches it off.
  bool isEnabled() const { return enabled_; }
  void setEnable(bool enable) { enabled_ = enable; }
  // Whether a touch outside the text field closes the keyboard (off at first).
  bool shouldResignOnTouchOutside() const { return resignOnTouchOutside_; }
  void setShouldResignOnTouchOutside(bool resign) { resignOnTouchOutside_ = resign; }
  // Whether a toolbar shows above the keyboard (on at first).
  bool isAutoToolbarEnabled() const { return autoToolbar_; }
  void setEnableAutoToolbar(bool enable) { autoToolbar_ = enable; }

 private:
  bool enabled_ = true;
  bool resignOnTouchOutside_ = false;
  bool autoToolbar_ = true;
};
