#pragma once

#include "graphics/CGGeometry.h"

// Notifications of the on-screen keyboard (object: none). Their user info
// holds the frames as CGRect (screen coordinates), the duration as double
// and the curve as long.
inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// The on-screen keyboard: 216 points high at the bottom of the screen. It
// shows while a text field or text view is the first responder; showing and
// hiding post the notifications above at once (will, then did).
class UIKeyboard {
 public:
  static bool isVisible();
  // The keyboard's frame in screen coordinates (where it is or would be).
  static CGRect frame();
  static void show();
  static void hide();
  static void resetForTesting();
};
