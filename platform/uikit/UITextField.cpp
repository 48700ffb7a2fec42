/*
 * Holds the field's text, look and editing state, and works out where things go. textRect gives
 * the text area; clearButtonRect and caretRect are placed from it, and both drawing and touch
 * handling use them. becomeFirstResponder and resignFirstResponder turn editing_ on and off, which
 * shows or hides the keyboard, tells the delegate and posts notifications. Typing funnels into
 * replace, which only runs while editing_ is set. layoutSubviews adds or removes the side views,
 * and textRect only makes room for side views that are currently subviews.
 */
#include "uikit/UITextField.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UITouch.h"

namespace {
// Never, and any value not listed, answers false.
bool modeShows(UITextFieldViewMode mode, bool editing) {
  switch (mode) {
    case UITextFieldViewModeAlways:
      return true;
    case UITextFieldViewModeWhileEditing:
      return editing;
    case UITextFieldViewModeUnlessEditing:
      return !editing;
    default:
      return false;
  }
}
}  // namespace

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(const CGRect& frame)
    : UIControl(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
  setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
}

std::shared_ptr<UITextField> UITextField::selfPtr() { return uikit_internal::sharedOrAlias(this); }

void UITextField::setText(std::string text) {
  text_ = std::move(text);
  setNeedsDisplay();
}

void UITextField::setPlaceholder(std::optional<std::string> placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void UITextField::setFont(std::shared_ptr<UIFont> font) {
  // A null font falls back to the 17-point system font, so font_ is never null; caretRect calls
  // font_->lineHeight() without a check.
  font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
  setNeedsDisplay();
}

void UITextField::setTextColor(std::shared_ptr<UIColor> color) {
  textColor_ = color ? std::move(color) : UIColor::blackColor();
  setNeedsDisplay();
}

std::string UITextField::displayedText() const {
  if (text_.empty()) return placeholder_.value_or("");
  if (!secure_) return text_;
  // One dot for each character as a person sees it.
  std::string dots;
  // Writes one dot fewer than there are cursor offsets; offsets {0, 1, 3} give two dots.
  for (std::size_t i = 1, n = TextMeasure::cursorOffsets(text_).size(); i < n; ++i) dots += "•";
  return dots;
}

bool UITextField::isClearButtonShown() const { return !text_.empty() && modeShows(clearButtonMode_, editing_); }

namespace {
// The padding of a field's text from its left and right edges.
constexpr double kTextPadding = 7;
// The clear button's diameter and the room between it and the text.
constexpr double kClearButtonSize = 14;
constexpr double kClearButtonGap = 5;
}  // namespace

// Example: width 200 with a border gives x 7, width 186. A left view spanning 0 to 30 cuts 23,
// giving x 30, width 163. A shown clear button then takes 19 more, leaving width 144.
CGRect UITextField::textRect() const {
  const CGRect b = bounds();
  const auto& fill = backgroundColor();
  const bool padded = borderStyle_ != UITextBorderStyleNone || background_ || (fill && fill->alpha() > 0);
  CGRect area = CGRectInset(b, padded ? kTextPadding : 0, 0);
  for (const auto& side : {leftView_, rightView_}) {
    if (!side || side->isHidden() || side->superviewPtr() != this) continue;
    const CGRect f = side->frame();
    // A side view counts as left or right by which half of the bounds its centre falls in.
    if (CGRectGetMidX(f) < CGRectGetMidX(b)) {
      const double cut = std::max(0.0, CGRectGetMaxX(f) - area.origin.x);
      area.origin.x += cut, area.size.width -= cut;
    } else {
      // The min keeps the area from growing past its current right edge when the right view starts
      // further out.
      area.size.width = std::max(0.0, std::min(CGRectGetMaxX(area), f.origin.x) - area.origin.x);
    }
  }
  if (isClearButtonShown()) area.size.width = std::max(0.0, area.size.width - kClearButtonSize - kClearButtonGap);
  area.size.width = std::max(0.0, area.size.width);
  return area;
}

// Sits after the gap to the right of the already-shrunk text area and is centred vertically. In
// the example, an area ending at 174 gives x 179, so the button ends at 193, which is the 7-point
// padding from the edge.
CGRect UITextField::clearButtonRect() const {
  if (!isClearButtonShown()) return CGRectZero;
  const CGRect area = textRect();
  const double d = kClearButtonSize;
  return CGRectMake(CGRectGetMaxX(area) + kClearButtonGap, CGRectGetMidY(bounds()) - d / 2, d, d);
}

CGRect UITextField::caretRect() const {
  if (!editing_) return CGRectZero;
  const CGRect area = textRect();
  const double lineHeight = font_->lineHeight();
  // The width is measured from the displayed text, so a secure field places the caret after its
  // dots and an empty field at the start.
  const double width = text_.empty() ? 0 : TextMeasure::sizeOfText(displayedText(), font_, 0, NSLineBreakByClipping, 1).width;
  double x = area.origin.x + width;
  if (alignment_ == NSTextAlignmentCenter) x = CGRectGetMidX(area) + width / 2;
  if (alignment_ == NSTextAlignmentRight) x = CGRectGetMaxX(area);
  // Keeps room for the 2-point caret. Example: area x 7, width 186, text 250 wide gives x = 191.
  // The inner max handles an area of zero width.
  x = std::clamp(x, area.origin.x, std::max(area.origin.x, CGRectGetMaxX(area) - 2));
  return CGRectMake(x, CGRectGetMidY(bounds()) - lineHeight / 2, 2, lineHeight);
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled(); }

// The order matters: the delegate may refuse before the responder changes, and editing_ is set
// only once UIControl accepts. Clearing on begin happens before didBegin and sends no
// editing-changed event. keep holds the field alive through the callbacks; a field not owned by a
// shared_ptr refuses.
bool UITextField::becomeFirstResponder() {
  if (editing_) return true;
  if (!canBecomeFirstResponder()) return false;
  auto keep = weak_from_this().lock();
  if (!keep) return false;
  auto self = selfPtr();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(self)) return false;
  if (!UIControl::becomeFirstResponder()) return false;
  editing_ = true;
  if (clearsOnBegin_) text_.clear();
  UIKeyboard::show();
  if (auto d = delegate()) d->textFieldDidBeginEditing(self);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, self);
  // The side views' modes depend on editing_, so layout must run again.
  setNeedsLayout();
  return true;
}

bool UITextField::resignFirstResponder() {
  if (!editing_) return UIControl::resignFirstResponder();
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(self)) return false;
  if (!UIControl::resignFirstResponder()) return false;
  editing_ = false;
  // The keyboard hides only when no other responder took over, so moving focus between fields
  // keeps it up.
  if (!UIResponder::currentFirstResponder()) UIKeyboard::hide();
  if (auto d = delegate()) d->textFieldDidEndEditing(self);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, self);
  setNeedsLayout();
  return true;
}

void UITextField::willMoveToWindow(UIWindow* newWindow) {
  UIControl::willMoveToWindow(newWindow);
  // Leaving the window ends editing and lets the keyboard go.
  if (!newWindow && editing_) resignFirstResponder();
}

void UITextField::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  // Taken before the base handles the touch end, since that call may end tracking. The clear
  // button's hit area grows by 8 points on each side, so the 14-point button takes a 30-point
  // square.
  const bool wasTracking = isTracking();
  // The clear button takes a finger within a few points of it.
  const CGRect clear = clearButtonRect();
  const bool onClear = !CGRectIsEmpty(clear) && !touches.empty() && touches.front() &&
                       CGRectContainsPoint(CGRectInset(clear, -8, -8), touches.front()->locationInView(selfPtr()));
  UIControl::touchesEnded_withEvent(touches, event);
  if (!(wasTracking && isTouchInside() && isEnabled())) return;
  // A tap on the clear button first makes the field editing; if that is refused, nothing is
  // cleared.
  if (!becomeFirstResponder()) return;
  if (onClear) clearText();
}

bool UITextField::replace(NSRange range, const std::string& replacement) {
  if (!editing_) return false;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  if (auto d = delegate();
      d && !d->textField_shouldChangeCharactersInRange_replacementString(self, range, replacement)) {
    return false;
  }
  // Character positions become UTF-8 byte offsets, so multi-byte characters are replaced whole.
  // The delegate has already seen the character range against the unchanged text.
  const std::size_t b0 = NSStringByteOffset(text_, range.location);
  const std::size_t b1 = NSStringByteOffset(text_, range.location + range.length);
  text_.replace(b0, b1 - b0, replacement);
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, self);
  return true;
}

// Appends: the range starts at the character length and has length 0.
bool UITextField::insertText(const std::string& text) { return replace({NSStringLength(text_), 0}, text); }

bool UITextField::deleteBackward() {
  // Empty text answers false without asking the delegate.
  if (text_.empty()) return false;
  const NSRange range = NSRangeOfLastCharacter(text_);
  return replace(range, "");
}

// Unlike replace, clearText does not check editing_. Empty text answers false with no delegate
// call.
bool UITextField::clearText() {
  if (text_.empty()) return false;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  if (auto d = delegate(); d && !d->textFieldShouldClear(self)) return false;
  text_.clear();
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, self);
  return true;
}

bool UITextField::pressReturn() {
  if (!editing_) return false;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  bool answer = true;
  // No delegate counts as agreement; a refusal sends no event. The field does not resign here.
  if (auto d = delegate()) answer = d->textFieldShouldReturn(self);
  if (answer) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
  return answer;
}

CGSize UITextField::sizeThatFits(const CGSize&) const {
  // "M" stands in when nothing shows, so an empty field still gets a line's height. A rounded
  // field adds 14 (twice the 7-point padding) and is at least 30 high: a height of 20 gives 30,
  // and 25 gives 33.
  const std::string shown = displayedText().empty() ? "M" : displayedText();
  CGSize s = TextMeasure::sizeOfText(shown, font_, 0, NSLineBreakByClipping, 1);
  if (borderStyle_ == UITextBorderStyleRoundedRect) {
    s.width += 14;
    s.height = std::max(30.0, s.height + 8);
  }
  return s;
}

void UITextField::layoutSubviews() {
  UIControl::layoutSubviews();
  const double h = bounds().size.height;
  // Each side view keeps its own size, sits flush against its edge and is centred vertically. It
  // is added when its mode shows it and removed when it does not.
  auto place = [&](const std::shared_ptr<UIView>& v, UITextFieldViewMode mode, bool left) {
    if (!v) return;
    if (modeShows(mode, editing_)) {
      if (v->superviewPtr() != this) addSubview(v);
      const CGRect f = v->frame();
      const double x = left ? 0 : bounds().size.width - f.size.width;
      v->setFrame(CGRectMake(x, (h - f.size.height) / 2, f.size.width, f.size.height));
    } else if (v->superviewPtr() == this) {
      v->removeFromSuperview();
    }
  };
  place(leftView_, leftViewMode_, true);
  place(rightView_, rightViewMode_, false);
}

std::string UITextField::description() const {
  // A secure field describes its dots, never the text.
  return UIControl::description() + " text = \"" + (secure_ ? displayedText() : text_) + "\"";
}
