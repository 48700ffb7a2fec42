#include "display/ScreenInput.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIResponder.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextInput.h"
#include "uikit/UITouch.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

CGPoint screenInputToWindow(const UIWindow& window, const CGPoint& point) {
  const CGRect frame = window.frame();
  return {point.x - frame.origin.x, point.y - frame.origin.y};
}

bool screenInputScrollsAlong(const UIScrollView& view, bool sideways) {
  if (!view.isScrollEnabled()) return false;
  const CGPoint min = view.minimumContentOffset(), max = view.maximumContentOffset();
  return sideways ? max.x - min.x > 0.5 : max.y - min.y > 0.5;
}

// The view of the screen in front in a window: its root controller's, or the
// one it presents (and so on); of a navigation controller, its top screen's.
std::shared_ptr<UIView> screenInputFrontScreen(const UIWindow& window) {
  auto top = window.rootViewController();
  while (top) {
    if (auto presented = top->presentedViewController()) {
      top = presented;
      continue;
    }
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(top);
    auto pushed = navigation ? navigation->topViewController() : nullptr;
    if (!pushed) break;
    top = pushed;
  }
  return top ? top->viewIfLoaded() : nullptr;
}

// Whether a person can reach the view: it shows and takes touches all the way
// up to its window, has a size, and can begin editing.
bool screenInputReachable(const UIView& view) {
  if (!view.canBecomeFirstResponder() || CGRectIsEmpty(view.bounds())) return false;
  for (const UIView* v = &view; v; v = v->superviewPtr()) {
    if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return false;
  }
  return true;
}

void screenInputCollectInputs(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& found) {
  if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) return;
  if (dynamic_cast<const UITextInput*>(view.get()) && screenInputReachable(*view)) found.push_back(view);
  for (const auto& sub : view->subviews()) screenInputCollectInputs(sub, found);
}

}  // namespace

std::shared_ptr<UIWindow> ScreenInput::windowTakingTouchAtPoint(const CGPoint& point, CGPoint* windowPoint) {
  return UIApplication::sharedApplication()->windowTakingTouchAtScreenPoint(point, windowPoint);
}

std::shared_ptr<UIScrollView> ScreenInput::scrollViewAtPoint(const CGPoint& point, bool sideways) {
  CGPoint local;
  auto window = windowTakingTouchAtPoint(point, &local);
  if (!window) return nullptr;
  auto hit = window->hitTest_withEvent(local, nullptr);
  for (UIView* v = hit.get(); v; v = v->superviewPtr()) {
    auto* scroll = dynamic_cast<UIScrollView*>(v);
    if (scroll && screenInputScrollsAlong(*scroll, sideways)) {
      return std::static_pointer_cast<UIScrollView>(scroll->shared_from_this());
    }
  }
  return nullptr;
}

void ScreenInput::pointerDown(const CGPoint& point) {
  if (touch_) pointerUp(point);  // a release that never came
  keyboardPressed_ = false;
  pressing_ = true;
  const auto modal = ViewRenderer::modalButtonAtPoint(point, UIScreen::mainScreen()->bounds());
  if (modal.shows()) {
    pressedAlert_ = modal.alert;
    pressedSheet_ = modal.sheet;
    pressedButton_ = modal.index;
    return;
  }
  std::vector<UIKeyboard::Key> keys;
  if (const auto* key = UIKeyboard::keyAtPoint(point, keys)) {
    keyboardPressed_ = true;
    pressedKey_ = key->label;
    return;
  }
  CGPoint local;
  auto window = windowTakingTouchAtPoint(point, &local);
  if (!window) return;
  touch_ = window->beginTouchAtPoint(local);
  if (touch_) touchWindow_ = window;
}

void ScreenInput::pointerMove(const CGPoint& point) {
  if (!touch_ || !touchWindow_) return;
  auto keep = touchWindow_;
  keep->moveTouch(touch_, screenInputToWindow(*keep, point));
}

void ScreenInput::pointerUp(const CGPoint& point) {
  pressing_ = false;
  if (pressedAlert_ || pressedSheet_) {
    auto alert = std::move(pressedAlert_);
    auto sheet = std::move(pressedSheet_);
    const long pressed = pressedButton_;
    pressedButton_ = -1;
    if (pressed < 0) return;
    // Answered only when released over the button pressed, on the same card still showing.
    const auto modal = ViewRenderer::modalButtonAtPoint(point, UIScreen::mainScreen()->bounds());
    if (modal.index != pressed || modal.alert != alert || modal.sheet != sheet) return;
    if (alert) alert->clickButtonAtIndex(pressed);
    if (sheet) sheet->clickButtonAtIndex(pressed);
    return;
  }
  if (keyboardPressed_) {
    keyboardPressed_ = false;
    const std::string pressed = std::move(pressedKey_);
    // Pressed only when released over the key pressed.
    std::vector<UIKeyboard::Key> keys;
    const auto* key = UIKeyboard::keyAtPoint(point, keys);
    if (key && key->label == pressed) UIKeyboard::pressKey(*key);
    return;
  }
  if (!touch_ || !touchWindow_) return;
  auto window = std::move(touchWindow_);
  auto touch = std::move(touch_);
  if (!window->hasActiveTouch()) return;  // cancelled meanwhile
  const CGPoint local = screenInputToWindow(*window, point);
  if (!(touch->locationInView(nullptr) == local)) window->moveTouch(touch, local);
  window->endTouch(touch);
}

bool ScreenInput::wheel(const CGPoint& point, double dx, double dy) {
  if (pressing_) return false;  // the pointer's finger is on the screen
  if (ViewRenderer::modalButtonAtPoint(point, UIScreen::mainScreen()->bounds()).shows()) return false;
  // Up and down turns only what scrolls up and down under the pointer, sideways only what scrolls
  // sideways: a page that fits stays put rather than its pager turning. Away from the person the
  // content moves down, to the right it moves left (as a finger dragging the other way).
  const bool sideways = std::abs(dx) > std::abs(dy);
  const CGPoint delta = sideways ? CGPoint{-dx * kPointsPerNotch, 0} : CGPoint{0, dy * kPointsPerNotch};
  if (delta.x == 0 && delta.y == 0) return false;
  auto view = scrollViewAtPoint(point, sideways);
  if (!view || !view->beginDragging()) return false;
  view->dragBy(delta);
  view->endDragging();
  return true;
}

std::shared_ptr<UITextInput> ScreenInput::editedInput() {
  auto input = std::dynamic_pointer_cast<UITextInput>(UIResponder::currentFirstResponder());
  return input && input->isEditing() ? input : nullptr;
}

std::shared_ptr<UIView> ScreenInput::editedView() { return std::dynamic_pointer_cast<UIView>(editedInput()); }

std::vector<std::shared_ptr<UIView>> ScreenInput::tabOrder() {
  std::vector<std::shared_ptr<UIView>> inputs;
  if (UITestDriver().isDialogShowing()) return inputs;
  const auto windows = UIApplication::sharedApplication()->windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    if (window->isHidden() || window->alpha() < 0.01 || !window->rootViewController()) continue;
    auto screen = screenInputFrontScreen(*window);
    if (!screen || !screen->isDescendantOfView(window)) continue;
    window->layoutIfNeeded();
    screenInputCollectInputs(screen, inputs);
    // By where each shows in the window: top to bottom, then left to right;
    // two at the same place keep the order of the view tree.
    std::vector<std::pair<CGPoint, std::shared_ptr<UIView>>> placed;
    for (auto& input : inputs) placed.emplace_back(input->convertRect_toView(input->bounds(), window).origin, input);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
      return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    for (std::size_t i = 0; i < placed.size(); ++i) inputs[i] = std::move(placed[i].second);
    break;
  }
  return inputs;
}

bool ScreenInput::tab(bool backwards) {
  if (!composed_.empty()) return false;
  const auto inputs = tabOrder();
  if (inputs.empty()) return false;
  const long count = static_cast<long>(inputs.size());
  const auto edited = editedView();
  const auto at = std::find(inputs.begin(), inputs.end(), edited);
  // With none of them edited, Tab starts before the first and Shift+Tab after the last.
  const long from = at != inputs.end() ? at - inputs.begin() : (backwards ? count : -1);
  const long step = backwards ? -1 : 1;
  for (long n = 1; n <= count; ++n) {
    const auto& next = inputs[static_cast<std::size_t>(((from + step * n) % count + count) % count)];
    if (next == edited) return false;  // round to where it started: the others refused
    if (next->becomeFirstResponder() && next->isFirstResponder()) return true;
  }
  return false;
}

bool ScreenInput::typeText(const std::string& text) {
  composed_.clear();
  if (text.empty()) return false;
  auto input = editedInput();
  return input && input->insertText(text);
}

bool ScreenInput::backspace() {
  if (!composed_.empty()) return false;  // the input method's own
  auto input = editedInput();
  return input && input->deleteBackward();
}

bool ScreenInput::pressReturn() {
  if (!composed_.empty()) return false;
  // An alert or action sheet in front takes the key, not the field under it.
  if (driver_.isDialogShowing()) return static_cast<bool>(driver_.confirmDialog());
  auto input = editedInput();
  return input && input->pressReturn();
}

bool ScreenInput::escape() {
  if (!composed_.empty()) return false;
  // An alert or action sheet in front is left by the button that declines
  // what it asks; one without such a button stays for the person to choose.
  if (driver_.isDialogShowing()) return static_cast<bool>(driver_.cancelDialog());
  if (escapeHandler_) {
    auto handler = escapeHandler_;  // it may replace itself
    handler();
    return true;
  }
  return static_cast<bool>(driver_.goBack());
}
