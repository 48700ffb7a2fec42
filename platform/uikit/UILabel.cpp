/*
 * Stores a label's text and style and measures it. Each setter records its value and asks for a
 * redraw; setters that can change the text's size go through contentChanged, which also asks the
 * superview for a new layout when constraints place the label. layoutTextInWidth packs the font,
 * line count, break mode, alignment and spacing into a TextStyle for TextMeasure. The text
 * rectangle, sizeThatFits and intrinsicContentSize all measure through it. An attributed text
 * supplies the plain string, and its first run's font and first paragraph's line spacing take the
 * place of the label's own.
 */
#include "uikit/UILabel.h"

#include <algorithm>
#include <cstdio>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIKitInternal.h"

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(const CGRect& frame)
    : UIView(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
  // Labels take no touches by default, so touches fall through to the views behind them.
  setUserInteractionEnabled(false);
}

void UILabel::contentChanged() {
  // Colour and alignment change only the drawing, so they call setNeedsDisplay alone; other
  // content can change the label's size.
  setNeedsDisplay();
  // A label placed by constraints may need a new size.
  if (!translatesAutoresizingMaskIntoConstraints() && superviewPtr()) superviewPtr()->setNeedsLayout();
}

void UILabel::setText(std::string text) {
  text_ = std::move(text);
  // Dropping the attributed text also stops its first-run font and line spacing from overriding
  // the label's own.
  attributedText_ = nullptr;
  contentChanged();
}

void UILabel::setAttributedText(std::shared_ptr<NSAttributedString> text) {
  attributedText_ = std::move(text);
  // A null attributed text leaves the plain text empty.
  text_ = attributedText_ ? attributedText_->string() : "";
  contentChanged();
}

void UILabel::setFont(std::shared_ptr<UIFont> font) {
  // A null font falls back to the 17-point system font, so font_ is never null when layout reads
  // it.
  font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
  contentChanged();
}

void UILabel::setTextColor(std::shared_ptr<UIColor> color) {
  textColor_ = color ? std::move(color) : UIColor::blackColor();
  setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(long lines) {
  // Negative counts become 0, which means any number of lines.
  lines_ = std::max(0L, lines);
  contentChanged();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
  lineBreakMode_ = mode;
  contentChanged();
}

std::shared_ptr<UIColor> UILabel::currentTextColor() const {
  // The highlighted colour is used only when one has been set; otherwise the normal colour shows
  // even while highlighted.
  if (highlighted_ && highlightedTextColor_) return highlightedTextColor_;
  return textColor_;
}

double UILabel::lineSpacing() const {
  if (!attributedText_) return 0;
  auto style = attributedText_->firstParagraphStyle();
  return style ? style->lineSpacing() : 0;
}

TextLayoutResult UILabel::layoutTextInWidth(double width, double visibleHeight) const {
  TextStyle style;
  style.visibleHeight = visibleHeight;
  style.font = font_;
  if (attributedText_ && !attributedText_->runs().empty()) {
    if (auto f = attributedText_->runs().front().attributes.font) style.font = f;
  }
  // A negative width becomes 0, which TextMeasure takes as no width limit.
  style.maxWidth = width > 0 ? width : 0;
  style.numberOfLines = static_cast<int>(lines_);
  // A single-line label cuts its one line; wrapping modes only matter with several lines.
  style.lineBreakMode = lineBreakMode_;
  style.alignment = alignment_;
  style.lineSpacing = lineSpacing();
  return TextMeasure::layoutText(text_, style);
}

CGRect UILabel::textRectForBounds_limitedToNumberOfLines(const CGRect& bounds, long) const {
  // Empty text gives a zero-height rectangle at the vertical middle: bounds at y 0 and 40 high
  // give y 20, height 0.
  if (text_.empty()) return CGRectMake(bounds.origin.x, bounds.origin.y + bounds.size.height / 2, bounds.size.width, 0);
  // Lines below the bounds do not show: they are not laid out.
  const auto layout = layoutTextInWidth(bounds.size.width, bounds.size.height);
  double h = std::min(layout.size.height, bounds.size.height);
  // A single line taller than the bounds still shows whole, centred on them
  // (a label does not clip its text to its bounds).
  if (layout.lineCount == 1) h = layout.size.height;
  return CGRectMake(bounds.origin.x, bounds.origin.y + (bounds.size.height - h) / 2, bounds.size.width, h);
}

CGSize UILabel::sizeThatFits(const CGSize& size) const {
  if (text_.empty()) return CGSizeZero;
  double width = 0;
  // A single-line label is measured with no width limit, so it reports its whole line whatever
  // width is proposed; other labels wrap within the proposed width.
  if (lines_ != 1) width = size.width > 0 ? size.width : 0;
  const auto layout = layoutTextInWidth(width);
  return layout.size;
}

CGSize UILabel::intrinsicContentSize() const {
  if (text_.empty()) return CGSizeZero;
  double width = 0;
  // Multi-line labels wrap at preferredMaxLayoutWidth_ when it is positive, else at their current
  // bounds width.
  if (lines_ != 1) width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : bounds().size.width;
  return layoutTextInWidth(width).size;
}

std::string UILabel::description() const { return UIView::description() + " text = \"" + text_ + "\""; }
