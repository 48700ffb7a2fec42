/*
 * Implements the on-screen keyboard as static functions over one process-wide KeyboardState. show
 * and hide flip its visibility and post the keyboard notifications with begin and end frames. keys
 * lays out the current rows from the screen's size. tapAtPoint finds the nearest key, and pressKey
 * applies it to the first responder when that is a text input being edited. Shift and layout keys
 * only change the state, so the next call to keys reflects them.
 */
#include "uikit/UIKeyboard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "foundation/NSNotificationCenter.h"
#include "uikit/UIResponder.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextInput.h"

namespace {
// shifted and digits choose which layout keys() builds.
struct KeyboardState {
  bool visible = false;
  bool shifted = false;
  bool digits = false;
};

KeyboardState& state() {
  // Function-local static: built on first use and shared by every call for the life of the
  // process.
  static KeyboardState s;
  return s;
}

NSNotificationUserInfo info(const CGRect& begin, const CGRect& end) {
  NSNotificationUserInfo user;
  user[UIKeyboardFrameBeginUserInfoKey] = begin;
  user[UIKeyboardFrameEndUserInfoKey] = end;
  // Every notification reports the same duration and curve, whatever the frames.
  user[UIKeyboardAnimationDurationUserInfoKey] = 0.25;
  user[UIKeyboardAnimationCurveUserInfoKey] = 7L;
  return user;
}

// The keyboard's frame moved just below the screen's bottom edge: where showing starts and hiding
// ends.
CGRect offscreen() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  return CGRectMake(0, screen.size.height, screen.size.width, UIKeyboard::kHeight);
}

// The return key's label: what the edited text field asks for (a text view
// always starts a new line).
std::string returnKeyLabel() {
  auto input = std::dynamic_pointer_cast<UITextInput>(UIResponder::currentFirstResponder());
  // Only an editing text input asking for UIReturnKeyDone gets 完成; any other responder, or none,
  // gets 换行.
  if (input && input->isEditing() && input->returnKeyType() == UIReturnKeyDone) return "完成";
  return "换行";
}

// The characters of a row (one byte each: the keys are ASCII).
std::vector<std::string> characters(const std::string& row) {
  std::vector<std::string> list;
  for (char c : row) list.emplace_back(1, c);
  return list;
}
}  // namespace

bool UIKeyboard::isVisible() { return state().visible; }

CGRect UIKeyboard::frame() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // Computed from the screen whether or not the keyboard shows.
  return CGRectMake(0, screen.size.height - kHeight, screen.size.width, kHeight);
}

void UIKeyboard::show() {
  // A second show posts nothing.
  if (state().visible) return;
  // Showing resets shift and digits, so the keyboard opens on lower-case letters.
  state() = KeyboardState{};
  state().visible = true;
  auto& center = NSNotificationCenter::defaultCenter();
  // Posted synchronously in this order, each from offscreen to the keyboard's frame.
  center.postNotificationName(UIKeyboardWillChangeFrameNotification, nullptr, info(offscreen(), frame()));
  center.postNotificationName(UIKeyboardWillShowNotification, nullptr, info(offscreen(), frame()));
  center.postNotificationName(UIKeyboardDidShowNotification, nullptr, info(offscreen(), frame()));
}

void UIKeyboard::hide() {
  // A second hide posts nothing; hiding keeps shift and digits until the next show.
  if (!state().visible) return;
  state().visible = false;
  auto& center = NSNotificationCenter::defaultCenter();
  center.postNotificationName(UIKeyboardWillChangeFrameNotification, nullptr, info(frame(), offscreen()));
  center.postNotificationName(UIKeyboardWillHideNotification, nullptr, info(frame(), offscreen()));
  center.postNotificationName(UIKeyboardDidHideNotification, nullptr, info(frame(), offscreen()));
}

// Clears visibility without posting any notification.
void UIKeyboard::resetForTesting() { state() = KeyboardState{}; }

bool UIKeyboard::isShifted() { return state().shifted; }

bool UIKeyboard::showsDigits() { return state().digits; }

std::vector<UIKeyboard::Key> UIKeyboard::keys() {
  // A phone's keyboard: four rows of keys a row pitch apart, filling the
  // keyboard's height, ten keys (and their gaps) across the first row.
  const CGRect f = frame();
  const double W = f.size.width, x0 = f.origin.x;
  // top centres the four rows: with kHeight 216, (216 - 3×54 - 42)/2 = 6, so the first row starts
  // 6 points below the keyboard's top and the last ends 6 above its bottom.
  const double gap = 6, rowPitch = 54, keyH = 42, top = f.origin.y + (kHeight - 3 * rowPitch - keyH) / 2;
  // Ten keys and eleven gaps, edges included, fill the width: on a 375-point screen unit = (375 -
  // 66)/10 = 30.9.
  const double unit = (W - gap * 11) / 10;
  std::vector<Key> list;
  auto add = [&](KeyKind kind, std::string label, double x, double y, double w) {
    list.push_back({kind, std::move(label), CGRectMake(x, y, w, keyH)});
  };
  // A row of character keys centred across the keyboard.
  auto row = [&](const std::vector<std::string>& labels, double y, double width) {
    const double n = double(labels.size());
    double x = x0 + (W - (n * width + (n - 1) * gap)) / 2;
    for (const auto& label : labels) {
      add(KeyKind::Character, label, x, y, width);
      x += width + gap;
    }
  };
  const bool digits = state().digits;
  // Shift never applies to the digits and signs.
  const bool shifted = state().shifted && !digits;
  auto letters = [&](std::string row) {
    if (shifted) std::transform(row.begin(), row.end(), row.begin(), [](unsigned char c) { return std::toupper(c); });
    return characters(row);
  };
  // Width of the shift and delete keys.
  const double wide = unit * 1.35;
  if (digits) {
    row(characters("1234567890"), top, unit);
    row(characters("-/:;()$&@\""), top + rowPitch, unit);
    // The five signs share what is left after two wide-key spaces and ten gaps, capped at 1.4
    // units on wide screens.
    const double middle = (W - 2 * gap - 2 * wide - 4 * gap - 4 * gap) / 5;
    row(characters(".,?!'"), top + 2 * rowPitch, std::min(middle, unit * 1.4));
  } else {
    row(letters("qwertyuiop"), top, unit);
    row(letters("asdfghjkl"), top + rowPitch, unit);
    row(letters("zxcvbnm"), top + 2 * rowPitch, unit);
    add(KeyKind::Shift, "⇧", x0 + gap, top + 2 * rowPitch, wide);
  }
  // Delete ends the third row in both layouts.
  add(KeyKind::Delete, "⌫", x0 + W - gap - wide, top + 2 * rowPitch, wide);
  // side is 2.5 units: the layout and language keys take half each, return takes 0.9, and space
  // fills what remains after five gaps.
  const double y = top + 3 * rowPitch, side = unit * 2.5;
  add(KeyKind::Layout, digits ? "ABC" : "123", x0 + gap, y, side / 2);
  add(KeyKind::Language, "中", x0 + gap * 2 + side / 2, y, side / 2);
  add(KeyKind::Space, "空格", x0 + gap * 3 + side, y, W - gap * 5 - side - side * 0.9);
  add(KeyKind::Return, returnKeyLabel(), x0 + W - gap - side * 0.9, y, side * 0.9);
  return list;
}

bool UIKeyboard::coversPoint(const CGPoint& screenPoint) {
  return state().visible && CGRectContainsPoint(frame(), screenPoint);
}

const UIKeyboard::Key* UIKeyboard::keyAtPoint(const CGPoint& screenPoint, std::vector<Key>& list) {
  // Off the keyboard or while hidden, nullptr, and the caller's list is left untouched.
  if (!coversPoint(screenPoint)) return nullptr;
  // The keys are rebuilt into the caller's vector, so the returned pointer stays valid while that
  // vector lives unchanged.
  list = keys();
  // A finger between keys (or under the last row) takes the nearest key.
  const Key* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const auto& key : list) {
    // Distance from the point to the key's rectangle, zero inside: a point 3 points left of a key,
    // level with it, gives dx 3 and dy 0.
    const double dx = std::max({key.frame.origin.x - screenPoint.x, 0.0, screenPoint.x - CGRectGetMaxX(key.frame)});
    const double dy = std::max({key.frame.origin.y - screenPoint.y, 0.0, screenPoint.y - CGRectGetMaxY(key.frame)});
    const double d = std::hypot(dx, dy);
    // Strict < keeps the first key in list order on ties.
    if (d < best) best = d, nearest = &key;
  }
  return nearest;
}

bool UIKeyboard::tapAtPoint(const CGPoint& screenPoint) {
  // A tap off the keyboard answers false; on it, the tap is taken even if no key is found.
  if (!coversPoint(screenPoint)) return false;
  std::vector<Key> list;
  // The key points into list, which lives until the press is done.
  if (const Key* key = keyAtPoint(screenPoint, list)) pressKey(*key);
  return true;
}

void UIKeyboard::pressKey(const Key& key) {
  auto input = std::dynamic_pointer_cast<UITextInput>(UIResponder::currentFirstResponder());
  // A text input that is not editing receives nothing, but shift and layout keys still change the
  // state.
  if (input && !input->isEditing()) input = nullptr;
  auto type = [&](const std::string& text) {
    if (input) input->insertText(text);
  };
  switch (key.kind) {
    case KeyKind::Character:
      // Shift lasts for one character.
      state().shifted = false;
      type(key.label);
      break;
    case KeyKind::Space:
      type(" ");
      break;
    case KeyKind::Delete:
      if (input) input->deleteBackward();
      break;
    case KeyKind::Return:
      if (input) input->pressReturn();
      break;
    case KeyKind::Shift:
      state().shifted = !state().shifted;
      break;
    case KeyKind::Layout:
      state().digits = !state().digits;
      // Switching layout also clears shift.
      state().shifted = false;
      break;
    case KeyKind::Language:
      break;
  }
}
