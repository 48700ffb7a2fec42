/*
 * Implements the shared keyboard manager. Notification observers record whether the keyboard shows
 * and its frame; adjust lifts the top screen of the editing field's window by setting its frame,
 * and restore puts the saved frame back. Only one screen is moved at a time: its unmoved frame is
 * saved once in movedViewFrame_ and every later adjustment is computed from it, so repeated shows
 * or field changes never add up. When asked for, a tap recognizer on the field's window resigns
 * the field on taps outside it. The singleton lives in a function-local slot that resetForTesting
 * clears after undoing its effects.
 */
#include "kits/KeyboardManager.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIResponder.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "uikit/UITextInput.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {
// A shared pointer rather than a plain static object, so resetForTesting can drop the instance and
// the next sharedManager call builds and subscribes a fresh one.
std::shared_ptr<KeyboardManager>& keyboardManagerSlot() {
  static std::shared_ptr<KeyboardManager> manager;
  return manager;
}

// The text field or text view being edited, or nullptr.
std::shared_ptr<UIView> keyboardManagerEditingField() {
  auto responder = UIResponder::currentFirstResponder();
  // Only responders that adopt UITextInput count; any other first responder yields nullptr, and
  // adjust then does nothing.
  if (std::dynamic_pointer_cast<UITextInput>(responder)) {
    return std::dynamic_pointer_cast<UIView>(responder);
  }
  return nullptr;
}

// The view of the top view controller of a window: its root's, or the one
// the root (and so on) presents.
std::shared_ptr<UIView> keyboardManagerScreenView(const std::shared_ptr<UIWindow>& window) {
  if (!window) return nullptr;
  auto top = window->rootViewController();
  if (!top) return nullptr;
  while (auto presented = top->presentedViewController()) top = presented;
  // viewIfLoaded does not force a view to load; an unloaded top controller gives nullptr and
  // adjust returns early.
  return top->viewIfLoaded();
}
}  // namespace

std::shared_ptr<KeyboardManager> KeyboardManager::sharedManager() {
  auto& manager = keyboardManagerSlot();
  if (!manager) {
    manager = std::make_shared<KeyboardManager>();
    // Observing starts only once the manager is owned by the shared pointer, which the weak
    // captures in startObserving rely on.
    manager->startObserving();
  }
  return manager;
}

void KeyboardManager::resetForTesting() {
  if (auto& manager = keyboardManagerSlot()) {
    // The lifted screen goes back and the recognizer leaves its window before the slot is cleared.
    manager->restore();
    manager->removeResignRecognizer();
  }
  keyboardManagerSlot().reset();
}

KeyboardManager::~KeyboardManager() = default;

void KeyboardManager::startObserving() {
  // Each block holds only a weak reference and casts it back, so the subscriptions do not keep the
  // manager alive.
  std::weak_ptr<NSObject> weak = weak_from_this();
  auto& center = NSNotificationCenter::defaultCenter();
  showObserver_ = center.addObserverForName(UIKeyboardWillShowNotification, [weak](const NSNotification& note) {
    if (auto manager = std::dynamic_pointer_cast<KeyboardManager>(weak.lock())) manager->keyboardWillShow(note);
  });
  hideObserver_ = center.addObserverForName(UIKeyboardWillHideNotification, [weak](const NSNotification&) {
    if (auto manager = std::dynamic_pointer_cast<KeyboardManager>(weak.lock())) manager->keyboardWillHide();
  });
  // Moving to another field posts no keyboard notification.
  beginEditingObserver_ =
      center.addObserverForName(UITextFieldTextDidBeginEditingNotification, [weak](const NSNotification&) {
        auto manager = std::dynamic_pointer_cast<KeyboardManager>(weak.lock());
        // Only while the keyboard is up: adjust runs again for the new field with the frame kept
        // from the last show.
        if (manager && manager->keyboardShown_) manager->adjust();
      });
}

void KeyboardManager::setEnable(bool enable) {
  // Setting the same value again does nothing.
  if (enabled_ == enable) return;
  enabled_ = enable;
  if (!enable) {
    restore();
    removeResignRecognizer();
  } else if (keyboardShown_) {
    adjust();
  }
}

void KeyboardManager::setShouldResignOnTouchOutside(bool resign) {
  resignOnTouchOutside_ = resign;
  if (!resign) {
    removeResignRecognizer();
  } else if (enabled_ && keyboardShown_) {
    installResignRecognizer();
  }
}

void KeyboardManager::keyboardWillShow(const NSNotification& notification) {
  const CGRect* frame = notification.userInfoValue<CGRect>(UIKeyboardFrameEndUserInfoKey);
  keyboardShown_ = true;
  // Falls back to the keyboard's current frame when the notification carries no end frame.
  keyboardFrame_ = frame ? *frame : UIKeyboard::frame();
  if (enabled_) adjust();
}

void KeyboardManager::keyboardWillHide() {
  keyboardShown_ = false;
  restore();
  removeResignRecognizer();
}

void KeyboardManager::adjust() {
  if (!enabled_ || !keyboardShown_) return;
  auto field = keyboardManagerEditingField();
  auto window = field ? field->window() : nullptr;
  auto screen = keyboardManagerScreenView(window);
  if (!screen) return;
  if (resignOnTouchOutside_) installResignRecognizer();
  // Another screen moved earlier goes back first.
  if (moved_ && movedView_.lock() != screen) restore();
  // Pending layout is applied first so the converted frame of the field matches where it now is.
  window->layoutIfNeeded();
  // Window and screen coordinates are the same for the application's windows.
  const double fieldBottom = CGRectGetMaxY(field->convertRect_toView(field->bounds(), nullptr));
  // Example: keyboard top at 500 and a field bottom at 470 on a screen already lifted 20 give a
  // resting bottom of 490, so needed = 490 + 10 - 500 = 0 and the screen goes back to its saved
  // frame (still counted as moved); an unlifted field ending at 530 needs 40.
  const double alreadyMoved = moved_ ? movedDistance_ : 0;
  // Where the field would be with the screen back in place.
  const double restingBottom = fieldBottom + alreadyMoved;
  double needed = std::max(0.0, restingBottom + kKeyboardDistance - keyboardFrame_.origin.y);
  // Never higher than the keyboard covers the screen: lifted further, its
  // bottom edge would leave a strip of nothing above the keyboard.
  const CGRect resting = moved_ ? movedViewFrame_ : screen->frame();
  const auto holder = screen->superview();
  const double restingScreenBottom =
      CGRectGetMaxY(holder ? holder->convertRect_toView(resting, nullptr) : resting);
  // Example: a screen whose saved bottom is 568 over a keyboard whose top is 352 may rise at most
  // 216, however far the field would need.
  needed = std::min(needed, std::max(0.0, restingScreenBottom - keyboardFrame_.origin.y));
  if (!moved_) {
    // A field already clear of the keyboard moves nothing; the frame is saved only on the first
    // lift so later calls keep measuring from the unmoved position.
    if (needed <= 0) return;
    movedView_ = screen;
    movedViewFrame_ = screen->frame();
    moved_ = true;
  }
  movedDistance_ = needed;
  CGRect frame = movedViewFrame_;
  frame.origin.y -= needed;
  screen->setFrame(frame);
}

void KeyboardManager::restore() {
  if (!moved_) return;
  moved_ = false;
  movedDistance_ = 0;
  // The screen may already be gone; the state is cleared either way.
  if (auto screen = movedView_.lock()) screen->setFrame(movedViewFrame_);
  movedView_.reset();
}

void KeyboardManager::installResignRecognizer() {
  auto field = keyboardManagerEditingField();
  std::shared_ptr<UIView> window = field ? field->window() : nullptr;
  if (!window) return;
  // Already on this window: nothing to redo. On another window it is taken off there and added
  // here.
  if (resignRecognizer_ && recognizerView_.lock() == window) return;
  removeResignRecognizer();
  // Made once and reused on later installs; cancelsTouchesInView false lets the tap still reach
  // the view it landed on.
  if (!resignRecognizer_) {
    resignRecognizer_ = std::make_shared<UITapGestureRecognizer>(UITargetAction::make(
        std::static_pointer_cast<KeyboardManager>(shared_from_this()), &KeyboardManager::tappedOutside));
    resignRecognizer_->setCancelsTouchesInView(false);
    resignRecognizer_->setDelegate(
        std::weak_ptr<UIGestureRecognizerDelegate>(std::static_pointer_cast<KeyboardManager>(shared_from_this())));
  }
  window->addGestureRecognizer(resignRecognizer_);
  recognizerView_ = window;
}

void KeyboardManager::removeResignRecognizer() {
  if (!resignRecognizer_) return;
  // The recognizer object is kept for the next install; only its attachment is dropped.
  if (auto view = recognizerView_.lock()) view->removeGestureRecognizer(resignRecognizer_);
  recognizerView_.reset();
}

bool KeyboardManager::gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<UIGestureRecognizer>&,
                                                           const std::shared_ptr<UITouch>& touch) {
  // A touch on the field itself keeps the keyboard.
  auto field = keyboardManagerEditingField();
  auto view = touch ? touch->view() : nullptr;
  // False for touches on the field or any of its subviews, so those taps never end editing; a
  // touch with no view is accepted.
  return !(field && view && (view == field || view->isDescendantOfView(field)));
}

void KeyboardManager::tappedOutside(const std::shared_ptr<NSObject>&) {
  // Resigning the field sets off the keyboard's hide notification path that restores the screen.
  if (auto field = keyboardManagerEditingField()) field->resignFirstResponder();
}
