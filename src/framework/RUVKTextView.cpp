/*
 * Implements a text view that shows a grey placeholder label while its text is empty. The
 * constructor makes the label and matches it to the view's font. textDidChange adds or removes the
 * label. It runs on the view's own text-change notification and also after setPlaceholder and
 * setText, so changes made in code are covered too.
 */
#include "framework/RUVKTextView.h"

#include "foundation/NSNotificationCenter.h"
#include "graphics/UIColor.h"
#include "uikit/UILabel.h"

RUVKTextView::RUVKTextView() : RUVKTextView(CGRectZero) {}

RUVKTextView::RUVKTextView(const CGRect& frame) : UITextView(frame) {
  // Only this view's own changes; the token ends the observation when the
  // view goes, so `this` is never reached afterwards.
  textChanges_ = NSNotificationCenter::defaultCenter().addObserverForName(
      UITextViewTextDidChangeNotification, this, [this](const NSNotification& note) { textDidChange(&note); });

  // The label is 20 points narrower than the frame, so 280 for a 300-point view. It has zero
  // height until sizeToFit in layoutPlaceholderLabel.
  placeholderLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, frame.size.width - 20, 0));
  placeholderLabel_->setNumberOfLines(0);
  placeholderLabel_->setLineBreakMode(NSLineBreakByCharWrapping);
  placeholderLabel_->setBackgroundColor(UIColor::clearColor());
  placeholderLabel_->setTextColor(UIColor::lightGrayColor());
  placeholderLabel_->setFont(font());
}

RUVKTextView::~RUVKTextView() { textChanges_.cancel(); }

void RUVKTextView::setPlaceholder(const std::string& placeholder) {
  placeholderLabel_->setText(placeholder);
  placeholder_ = placeholder;
  // The text may already be empty, so the label is placed and laid out again for the new
  // placeholder.
  textDidChange(nullptr);
}

void RUVKTextView::setFont(std::shared_ptr<UIFont> font) {
  UITextView::setFont(std::move(font));
  // The font is read back from the text view, so the label matches what the view keeps.
  if (placeholderLabel_) placeholderLabel_->setFont(this->font());
}

void RUVKTextView::setText(std::string text) {
  UITextView::setText(std::move(text));
  textDidChange(nullptr);
}

void RUVKTextView::textDidChange(const NSNotification*) {
  if (!placeholderLabel_) return;
  if (text().empty()) {
    // Each change to empty text adds and lays out the label again, so it follows the current
    // placeholder and inset.
    addSubview(placeholderLabel_);
    layoutPlaceholderLabel();
  } else if (placeholderLabel_->superviewPtr() == this) {
    placeholderLabel_->removeFromSuperview();
  }
}

void RUVKTextView::layoutPlaceholderLabel() {
  placeholderLabel_->sizeToFit();
  CGRect frame = placeholderLabel_->frame();
  // The label starts 5 points right of the left inset, at the top inset: with a top inset of 8 and
  // a left inset of 0 it sits at (5, 8).
  frame.origin = CGPointMake(textContainerInset().left + 5, textContainerInset().top);
  placeholderLabel_->setFrame(frame);
}
