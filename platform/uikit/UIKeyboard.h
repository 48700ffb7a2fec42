#pragma once

#include <string>
#include <vector>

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

// The on-screen keyboard: 216 points high at the bottom of the screen, over
// every window. It shows while a text field or text view is the first
// responder; showing and hiding post the notifications above at once (will,
// then did).
//
// While it shows it takes the touches that land on it, as a keyboard does:
// nothing under it is reached. Its keys act on the text field or text view
// being edited: a letter, digit or sign key types its character, the space
// bar a space, ⌫ deletes the last character, 换行 is the field's return key
// (a new line in a text view; it reads 完成 for a field whose return key
// type is UIReturnKeyDone), ⇧ types the next letter in capitals, 123 and
// ABC switch between the letters and the digits and signs; 中 does nothing.
class UIKeyboard {
 public:
  static constexpr double kHeight = 216;

  enum class KeyKind { Character, Shift, Delete, Layout, Language, Space, Return };
  struct Key {
    KeyKind kind = KeyKind::Character;
    std::string label;  // what the key shows; a character key types it
    CGRect frame{};     // screen coordinates
  };

  static bool isVisible();
  // The keyboard's frame in screen coordinates (where it is or would be).
  static CGRect frame();
  static void show();
  static void hide();
  static void resetForTesting();

  // The keys as they are laid out now (the letters or the digits and signs).
  static std::vector<Key> keys();
  // Whether the keyboard shows and covers the point of the screen.
  static bool coversPoint(const CGPoint& screenPoint);
  // The key at a point of the screen, or nullptr when the keyboard does not
  // show there (between keys: the nearest key of the row).
  static const Key* keyAtPoint(const CGPoint& screenPoint, std::vector<Key>& keys);
  // A finger taps the keyboard at a point of the screen: the key there acts.
  // Answers whether the keyboard took the tap (it shows there).
  static bool tapAtPoint(const CGPoint& screenPoint);
  // The key acts on the field being edited.
  static void pressKey(const Key& key);
  // Whether the next letter is typed in capitals; whether digits show.
  static bool isShifted();
  static bool showsDigits();
};
