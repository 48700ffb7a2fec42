#include "uikit/UIKeyboard.h"

#include "foundation/NSNotificationCenter.h"
#include "uikit/UIScreen.h"

namespace {
bool& visible() {
  static bool v = false;
  return v;
}

NSNotificationUserInfo info(const CGRect& begin, const CGRect& end) {
  NSNotificationUserInfo user;
  user[UIKeyboardFrameBeginUserInfoKey] = begin;
  user[UIKeyboardFrameEndUserInfoKey] = end;
  user[UIKeyboardAnimationDurationUserInfoKey] = 0.25;
  user[UIKeyboardAnimationCurveUserInfoKey] = 7L;
  return user;
}

CGRect offscreen() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  return CGRectMake(0, screen.size.height, screen.size.width, 216);
}
}  // namespace

bool UIKeyboard::isVisible() { return visible(); }

CGRect UIKeyboard::frame() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  return CGRectMake(0, screen.size.height - 216, screen.size.width, 216);
}

void UIKeyboard::show() {
  if (visible()) return;
  visible() = true;
  auto& center = NSNotificationCenter::defaultCenter();
  center.postNotificationName(UIKeyboardWillChangeFrameNotification, nullptr, info(offscreen(), frame()));
  center.postNotificationName(UIKeyboardWillShowNotification, nullptr, info(offscreen(), frame()));
  center.postNotificationName(UIKeyboardDidShowNotification, nullptr, info(offscreen(), frame()));
}

void UIKeyboard::hide() {
  if (!visible()) return;
  visible() = false;
  auto& center = NSNotificationCenter::defaultCenter();
  center.postNotificationName(UIKeyboardWillChangeFrameNotification, nullptr, info(frame(), offscreen()));
  center.postNotificationName(UIKeyboardWillHideNotification, nullptr, info(frame(), offscreen()));
  center.postNotificationName(UIKeyboardDidHideNotification, nullptr, info(frame(), offscreen()));
}

void UIKeyboard::resetForTesting() { visible() = false; }
