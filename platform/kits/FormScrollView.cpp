/*
 * A scroll view for forms that keeps the field being edited clear of the on-screen keyboard. While
 * it is in a window it observes keyboard show and hide and the start of field editing, capturing
 * itself weakly. On show it saves the original content inset once, raises the bottom inset to the
 * keyboard's overlap, and scrolls the first responder into view. On hide, or when it leaves the
 * window, it restores the saved inset and pulls the offset back into range. layoutSubviews sizes
 * the content to the lowest subview plus a margin.
 */
#include "kits/FormScrollView.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UIResponder.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

FormScrollView::FormScrollView() : FormScrollView(CGRectZero) {}

FormScrollView::FormScrollView(const CGRect& frame) : UIScrollView(frame) {}

void FormScrollView::didMoveToWindow() {
  UIScrollView::didMoveToWindow();
  // Leaving the window stops all three observers and undoes any raised inset, since no hide
  // notification will arrive.
  if (!window()) {
    showObserver_.cancel();
    hideObserver_.cancel();
    beginEditingObserver_.cancel();
    if (insetsSaved_) keyboardWillHide();
    return;
  }
  // The observers are already installed from an earlier move into a window.
  if (showObserver_) return;
  // Weak captures keep the notification center from holding the view alive; the lock fails once it
  // is gone.
  std::weak_ptr<NSObject> weak = weak_from_this();
  auto& center = NSNotificationCenter::defaultCenter();
  showObserver_ = center.addObserverForName(UIKeyboardWillShowNotification, [weak](const NSNotification& note) {
    if (auto strong = std::dynamic_pointer_cast<FormScrollView>(weak.lock())) strong->keyboardWillShow(note);
  });
  hideObserver_ = center.addObserverForName(UIKeyboardWillHideNotification, [weak](const NSNotification&) {
    if (auto strong = std::dynamic_pointer_cast<FormScrollView>(weak.lock())) strong->keyboardWillHide();
  });
  // Moving from one field to the next posts no keyboard notification.
  beginEditingObserver_ =
      center.addObserverForName(UITextFieldTextDidBeginEditingNotification, [weak](const NSNotification&) {
        auto strong = std::dynamic_pointer_cast<FormScrollView>(weak.lock());
        // Acts only while the keyboard is up, which is when insetsSaved_ is true.
        if (strong && strong->insetsSaved_) strong->scrollFirstResponderIntoView(true);
      });
}

void FormScrollView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  double bottom = 0;
  for (const auto& sub : subviews()) bottom = std::max(bottom, CGRectGetMaxY(sub->frame()));
  // Room below the last field, so that it too can sit clear of the keyboard.
  const CGSize fitted = CGSizeMake(bounds().size.width, bottom > 0 ? bottom + kFieldMargin : 0);
  const CGSize current = contentSize();
  if (fitted.width != current.width || fitted.height != current.height) setContentSize(fitted);
}

void FormScrollView::keyboardWillShow(const NSNotification& notification) {
  const CGRect* keyboard = notification.userInfoValue<CGRect>(UIKeyboardFrameEndUserInfoKey);
  if (!keyboard || !window()) return;
  // Brings bounds and content size up to date before they are measured.
  layoutIfNeeded();
  // Window and screen coordinates are the same for the application's windows.
  const CGRect mine = convertRect_toView(bounds(), nullptr);
  // For example, a view whose bottom is at 600 in the window, with the keyboard's top at 350,
  // overlaps by 250. The overlap is clamped between 0 and the view's height.
  overlap_ = std::clamp(CGRectGetMaxY(mine) - keyboard->origin.y, 0.0, mine.size.height);
  // Saved only once, so a second show, such as a keyboard frame change, does not save the already
  // raised inset.
  if (!insetsSaved_) {
    savedInset_ = contentInset();
    insetsSaved_ = true;
  }
  UIEdgeInsets inset = savedInset_;
  inset.bottom = std::max(savedInset_.bottom, overlap_);
  setContentInset(inset);
  scrollFirstResponderIntoView(true);
}

void FormScrollView::keyboardWillHide() {
  overlap_ = 0;
  // Nothing was raised, so there is nothing to restore.
  if (!insetsSaved_) return;
  insetsSaved_ = false;
  setContentInset(savedInset_);
  const CGPoint max = maximumContentOffset(), min = minimumContentOffset();
  const CGPoint offset = contentOffset();
  const CGPoint clamped = CGPointMake(std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y));
  // Animates only while still in a window.
  if (clamped.x != offset.x || clamped.y != offset.y) setContentOffset_animated(clamped, window() != nullptr);
}

void FormScrollView::scrollFirstResponderIntoView(bool animated) {
  auto responder = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
  if (!responder || !responder->isDescendantOfViewPtr(this)) return;
  // The field's rectangle is taken in this view's coordinates, the same space as the content
  // offset.
  const CGRect field = responder->convertRect_toView(responder->bounds(), uikit_internal::sharedOrAlias<UIView>(this));
  const UIEdgeInsets inset = contentInset();
  const double height = bounds().size.height;
  CGPoint offset = contentOffset();
  const double visibleTop = offset.y + inset.top;
  const double visibleBottom = offset.y + height - inset.bottom;
  // A field above the visible area is aligned with its top one margin below the top inset. For
  // example, with height 500, bottom inset 250, offset 0 and a field from 400 to 440, the visible
  // area is 0 to 250. The bottom branch then gives min(190+kFieldMargin, 400-kFieldMargin).
  if (field.origin.y - kFieldMargin < visibleTop) {
    offset.y = field.origin.y - kFieldMargin - inset.top;
  } else if (CGRectGetMaxY(field) + kFieldMargin > visibleBottom) {
    // Bottom edge above the keyboard, but never the top edge out of sight.
    offset.y = std::min(CGRectGetMaxY(field) + kFieldMargin - (height - inset.bottom),
                        field.origin.y - kFieldMargin - inset.top);
  }
  const CGPoint min = minimumContentOffset(), max = maximumContentOffset();
  // Keeps the offset inside the scrollable range.
  offset.y = std::clamp(offset.y, min.y, max.y);
  if (offset.y != contentOffset().y) setContentOffset_animated(offset, animated);
}
