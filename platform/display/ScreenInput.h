#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"
#include "driver/UITestDriver.h"

class UIAlertView;
class UIActionSheet;
class UIScrollView;
class UITextInput;
class UITouch;
class UIView;
class UIWindow;

// A person's pointer, wheel and keyboard acting on the screen, in points of
// the screen: the pointer is a finger (its touches go through the windows'
// real touch path, so taps, drags, swipes and long presses reach the gesture
// recognizers as a finger's would); while an alert or action sheet shows, a
// press and release on one of its buttons answers it and nothing else takes
// touches. The on-screen keyboard takes the presses that land on it: a
// press and release on one of its keys presses that key. The wheel drags the
// nearest scroll view under the pointer that moves along the wheel's axis
// (up and down, or sideways for a tilted wheel), else nothing; typing goes to
// the text field or text view being edited. While an alert or action sheet
// shows, Escape taps the button that declines and Return the only button, or
// the one of two that does not decline (UITestDriver::cancelDialog,
// confirmDialog); otherwise Escape does what the escape handler does (the
// program's "back"), else goes back where a navigation bar shows a back
// button, and Return is the edited field's return key. Tab and Shift+Tab move
// editing between the text fields and text views of the screen in front, as a
// hardware keyboard does on the phone (tab).
class ScreenInput {
 public:
  // Points a wheel notch moves the content.
  static constexpr double kPointsPerNotch = 40;

  void pointerDown(const CGPoint& point);
  void pointerMove(const CGPoint& point);
  void pointerUp(const CGPoint& point);
  // dx, dy in notches (dy > 0: away from the person, the content moves
  // down; dx > 0: to the right, the content moves left); the larger one
  // decides the axis. Answers whether a scroll view moved.
  bool wheel(const CGPoint& point, double dx, double dy);

  // Text typed or committed by an input method.
  bool typeText(const std::string& text);
  // The input method's text being composed (shown at the field; empty ends it).
  void setComposedText(std::string text) { composed_ = std::move(text); }
  const std::string& composedText() const { return composed_; }
  bool backspace();
  bool pressReturn();
  bool escape();
  // Tab (backwards: Shift+Tab): editing moves to the next (previous) input of
  // tabOrder(), round from the last to the first (and the first to the last);
  // with none of them being edited, Tab begins editing the first and Shift+Tab
  // the last. The input is edited as a tap edits it: its delegate is asked and
  // told, the one edited before ends through its own delegate, the keyboard
  // manager keeps the new one above the keyboard. One that refuses to begin is
  // passed over for the one after it. Nothing moves while an input method
  // composes or an alert or action sheet shows. Answers whether editing moved.
  bool tab(bool backwards);
  // What Escape does while nothing is composed and no alert or action sheet shows.
  void setEscapeHandler(std::function<void()> handler) { escapeHandler_ = std::move(handler); }

  // The text field or text view being edited, if any.
  static std::shared_ptr<UITextInput> editedInput();
  static std::shared_ptr<UIView> editedView();
  // The text fields and text views a person can reach in the screen in front
  // (of the frontmost shown window with a root view controller: the screen it
  // presents last, a navigation controller's top screen), in the order they
  // show: top to bottom, then left to right. Only those that can begin editing
  // (an enabled field, an editable text view) and show (neither they nor a
  // view holding them hidden, transparent or without touches); none while an
  // alert or action sheet shows.
  static std::vector<std::shared_ptr<UIView>> tabOrder();
  // The frontmost shown window under the point that takes a touch there, and
  // the point in its coordinates.
  static std::shared_ptr<UIWindow> windowTakingTouchAtPoint(const CGPoint& point, CGPoint* windowPoint);
  // The innermost scroll view under the point that scrolls along the axis.
  static std::shared_ptr<UIScrollView> scrollViewAtPoint(const CGPoint& point, bool sideways);

 private:
  std::shared_ptr<UITouch> touch_;
  std::shared_ptr<UIWindow> touchWindow_;
  // The button of an alert or action sheet pressed.
  std::shared_ptr<UIAlertView> pressedAlert_;
  std::shared_ptr<UIActionSheet> pressedSheet_;
  long pressedButton_ = -1;
  // The on-screen keyboard's key pressed (its label and kind), if any.
  bool keyboardPressed_ = false;
  std::string pressedKey_;
  bool pressing_ = false;
  std::string composed_;
  std::function<void()> escapeHandler_;
  UITestDriver driver_;
};
