#pragma once

#include <memory>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"
#include "graphics/CGGeometry.h"
#include "uikit/UIGestureRecognizer.h"

class NSNotification;
class UITapGestureRecognizer;
class UIView;

// The process-wide keyboard manager: one switch that screens turn on or off,
// plus the two settings a screen may change while it is on (close the
// keyboard on a touch outside the text field, the automatic toolbar above
// the keyboard, which the stand-in only keeps).
//
// While it is on and the keyboard shows, the screen of the field being
// edited (the top view controller's view of the field's window: the root's,
// or the one it presents) moves up just enough that the field's bottom sits
// kKeyboardDistance above the keyboard, but never so far that the screen's
// bottom edge rises above the keyboard's top (a field closer than that to the
// screen's bottom ends nearer the keyboard), and goes back when the keyboard
// hides or the manager is switched off. With resign-on-touch-outside, a tap
// anywhere outside the field ends editing, and the touch still reaches what
// it landed on (controls take their own taps, as on the platform).
// Main thread only.
class KeyboardManager : public NSObject, public UIGestureRecognizerDelegate {
 public:
  // Room kept between the field being edited and the keyboard.
  static constexpr double kKeyboardDistance = 10;

  // The one manager of the process (made on first use).
  static std::shared_ptr<KeyboardManager> sharedManager();
  // Puts the shared manager back to its first state (for tests): a screen it
  // moved goes back.
  static void resetForTesting();
  ~KeyboardManager() override;

  // The global switch; on until a screen switches it off. Off puts a moved
  // screen back and ends the touch-outside handling.
  bool isEnabled() const { return enabled_; }
  void setEnable(bool enable);
  // Whether a touch outside the text field closes the keyboard (off at first).
  bool shouldResignOnTouchOutside() const { return resignOnTouchOutside_; }
  void setShouldResignOnTouchOutside(bool resign);
  // Whether a toolbar shows above the keyboard (on at first).
  bool isAutoToolbarEnabled() const { return autoToolbar_; }
  void setEnableAutoToolbar(bool enable) { autoToolbar_ = enable; }

  // The view moved up now, and by how much (nullptr and 0 when none).
  std::shared_ptr<UIView> movedView() const { return movedView_.lock(); }

  // UIGestureRecognizerDelegate:
  bool gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<UIGestureRecognizer>& recognizer,
                                            const std::shared_ptr<UITouch>& touch) override;
  bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
      const std::shared_ptr<UIGestureRecognizer>& recognizer,
      const std::shared_ptr<UIGestureRecognizer>& other) override {
    return true;
  }

 private:
  void startObserving();
  void keyboardWillShow(const NSNotification& notification);
  void keyboardWillHide();
  // Moves the editing field's screen for the keyboard frame kept.
  void adjust();
  // Puts a moved screen back.
  void restore();
  void installResignRecognizer();
  void removeResignRecognizer();
  void tappedOutside(const std::shared_ptr<NSObject>& sender);

  bool enabled_ = true;
  bool resignOnTouchOutside_ = false;
  bool autoToolbar_ = true;
  Subscription showObserver_;
  Subscription hideObserver_;
  Subscription beginEditingObserver_;
  bool keyboardShown_ = false;
  CGRect keyboardFrame_{};
  std::weak_ptr<UIView> movedView_;
  CGRect movedViewFrame_{};
  double movedDistance_ = 0;
  bool moved_ = false;
  std::shared_ptr<UITapGestureRecognizer> resignRecognizer_;
  std::weak_ptr<UIView> recognizerView_;
};
