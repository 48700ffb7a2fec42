/*
 * Implements a scrolling, multi-line text view whose content height follows its wrapped text. The
 * text, attributed-text and font setters recompute the content size and request a redraw.
 * insertText and deleteBackward work only while editing. Each asks the delegate first, then
 * changes text_, clears attributedText_, resizes, and reports to the delegate and the notification
 * center. becomeFirstResponder starts editing and shows the keyboard; the delegate may refuse.
 * resignFirstResponder ends editing, and it is also forced when editing is switched off or the
 * view leaves its window.
 */
#include "uikit/UITextView.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIKitInternal.h"

UITextView::UITextView() : UITextView(CGRectZero) {}

// The font and colour set here are the same fallbacks that setFont and setTextColor use when given
// null.
UITextView::UITextView(const CGRect& frame)
    : UIScrollView(frame), font_(UIFont::systemFontOfSize(12)), textColor_(UIColor::blackColor()) {
  setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<UITextView> UITextView::selfPtr() { return uikit_internal::sharedOrAlias(this); }

void UITextView::setDelegate(std::weak_ptr<UITextViewDelegate> delegate) {
  textDelegate_ = std::move(delegate);
  // One object serves as both text and scroll delegate, since UITextViewDelegate derives from
  // UIScrollViewDelegate. It is locked once and passed on, so a delegate that is already gone
  // passes null to the scroll view.
  std::shared_ptr<UIScrollViewDelegate> scroll = textDelegate_.lock();
  UIScrollView::setDelegate(scroll);
}

// Setting text from code drops any attributed text so text_ stays the only source, and it makes no
// delegate call and posts no notification.
void UITextView::setText(std::string text) {
  text_ = std::move(text);
  attributedText_ = nullptr;
  updateContentSize();
  setNeedsDisplay();
}

void UITextView::setAttributedText(std::shared_ptr<NSAttributedString> text) {
  attributedText_ = std::move(text);
  // A null attributed string empties the text; otherwise text_ mirrors its plain string.
  text_ = attributedText_ ? attributedText_->string() : "";
  updateContentSize();
  setNeedsDisplay();
}

void UITextView::setFont(std::shared_ptr<UIFont> font) {
  // Null restores the 12-point system font. The content size is recomputed because wrapping and
  // line height depend on the font.
  font_ = font ? std::move(font) : UIFont::systemFontOfSize(12);
  updateContentSize();
  setNeedsDisplay();
}

void UITextView::setTextColor(std::shared_ptr<UIColor> color) {
  textColor_ = color ? std::move(color) : UIColor::blackColor();
  setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
  editable_ = editable;
  // Turning editing off mid-edit goes through resignFirstResponder, so the delegate still gets its
  // should-end and did-end calls and may refuse.
  if (!editable && editing_) resignFirstResponder();
}

void UITextView::boundsSizeDidChange(const CGSize& oldSize) {
  UIScrollView::boundsSizeDidChange(oldSize);
  // A new width changes the wrapping, so the height is refitted after the scroll view has handled
  // the change.
  updateContentSize();
}

CGSize UITextView::sizeThatFits(const CGSize& size) const {
  // A requested width of 0 or less means the current bounds width; the width is returned unchanged
  // and only the height is fitted.
  const double width = size.width > 0 ? size.width : bounds().size.width;
  const double inner = std::max(0.0, width - textContainerInset_.left - textContainerInset_.right - 10);
  // Empty text is measured as a single space so it still gets one line height. For example, width
  // 100 with the default insets measures at 90, and the returned height is the measured height
  // plus 16.
  const CGSize text = TextMeasure::sizeOfText(text_.empty() ? " " : text_, font_, inner, NSLineBreakByWordWrapping, 0);
  return {width, text.height + textContainerInset_.top + textContainerInset_.bottom};
}

void UITextView::updateContentSize() {
  const double w = bounds().size.width;
  // With no width there is nothing to wrap against, so the content size waits until the bounds get
  // a size; boundsSizeDidChange calls back here.
  if (w <= 0) return;
  setContentSize(CGSizeMake(w, sizeThatFits(CGSizeMake(w, 0)).height));
}

bool UITextView::becomeFirstResponder() {
  // Calling again while editing succeeds without repeating delegate calls, the keyboard or the
  // notification.
  if (editing_) return true;
  if (!canBecomeFirstResponder()) return false;
  // A strong reference keeps the view alive through the delegate callbacks. A view not owned by a
  // shared_ptr cannot begin editing.
  auto keep = weak_from_this().lock();
  if (!keep) return false;
  auto self = selfPtr();
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(self)) return false;
  if (!UIScrollView::becomeFirstResponder()) return false;
  // editing_ is set only after the delegate and the responder chain have both accepted.
  editing_ = true;
  UIKeyboard::show();
  if (auto d = delegate()) d->textViewDidBeginEditing(self);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, self);
  return true;
}

bool UITextView::resignFirstResponder() {
  // A view that is not editing passes straight to the base class, with no delegate calls or
  // notification.
  if (!editing_) return UIScrollView::resignFirstResponder();
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  if (auto d = delegate(); d && !d->textViewShouldEndEditing(self)) return false;
  if (!UIScrollView::resignFirstResponder()) return false;
  editing_ = false;
  // The keyboard is hidden only when no other responder became first responder.
  if (!UIResponder::currentFirstResponder()) UIKeyboard::hide();
  if (auto d = delegate()) d->textViewDidEndEditing(self);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidEndEditingNotification, self);
  return true;
}

void UITextView::willMoveToWindow(UIWindow* newWindow) {
  UIScrollView::willMoveToWindow(newWindow);
  // A null new window means the view is leaving its window, so an edit in progress is ended.
  if (!newWindow && editing_) resignFirstResponder();
}

void UITextView::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  // Any touch ending on an editable view starts editing; a non-editable view does nothing here.
  if (editable_) becomeFirstResponder();
}

bool UITextView::insertText(const std::string& text) {
  if (!editing_) return false;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  // Typing always appends. The range is empty and sits at the current length in NSString units;
  // for example, "ab" gives {2, 0}.
  const NSRange range{NSStringLength(text_), 0};
  if (auto d = delegate(); d && !d->textView_shouldChangeTextInRange_replacementText(self, range, text)) return false;
  text_ += text;
  attributedText_ = nullptr;
  updateContentSize();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidChange(self);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, self);
  return true;
}

bool UITextView::deleteBackward() {
  if (!editing_ || text_.empty()) return false;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  const NSRange range = NSRangeOfLastCharacter(text_);
  if (auto d = delegate(); d && !d->textView_shouldChangeTextInRange_replacementText(self, range, "")) return false;
  // The last character's position is in NSString units and is converted to a byte offset. Erasing
  // from that offset removes the whole character, even if it spans several bytes.
  text_.erase(NSStringByteOffset(text_, range.location));
  attributedText_ = nullptr;
  updateContentSize();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidChange(self);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, self);
  return true;
}

std::string UITextView::description() const { return UIScrollView::description() + " text = \"" + text_ + "\""; }
