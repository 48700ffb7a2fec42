#include <algorithm>

#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UITextView.h"
#include "uikit/ViewDrawing.h"

namespace {

// Where a text laid out from `origin` in the style ends (left-aligned lines):
// after its last character, or at the start of the next line after a line break.
CGRect caretAfterText(const std::string& text, const TextStyle& style, const CGPoint& origin) {
  const auto font = style.font ? style.font : UIFont::systemFontOfSize(17);
  const double lineHeight = font->lineHeight();
  if (text.empty()) return CGRectMake(origin.x, origin.y, 2, lineHeight);
  const TextLayoutResult laid = TextMeasure::layoutText(text, style);
  const double pitch = laid.lineCount > 1 ? (laid.size.height - lineHeight) / (laid.lineCount - 1) : lineHeight;
  double y = origin.y + std::max(0.0, laid.size.height - lineHeight);
  double x = origin.x;
  if (text.back() == '\n') {
    // The empty line after the break, unless the layout already holds it.
    if (laid.lines.empty() || !laid.lines.back().empty())
      y += laid.lineCount > 1 ? pitch : lineHeight + std::max(0.0, style.lineSpacing);
  } else if (!laid.lines.empty()) {
    x += TextMeasure::sizeOfText(laid.lines.back(), font, 0, NSLineBreakByClipping, 1).width;
  }
  if (style.maxWidth > 0) x = std::min(x, origin.x + style.maxWidth);
  return CGRectMake(x, y, 2, lineHeight);
}

}  // namespace

void UITextView::draw(ViewDrawing& drawing) const {
  if (text().empty() && !isEditing()) return;
  const UIEdgeInsets inset = textContainerInset();
  const double padding = 5;  // the text container's line fragment padding
  const double width = bounds().size.width - inset.left - inset.right - 2 * padding;
  if (width <= 0) return;
  TextStyle style;
  style.font = font();
  style.alignment = textAlignment();
  auto color = textColor() ? textColor() : UIColor::blackColor();
  if (const auto& attributed = attributedText(); attributed && !attributed->runs().empty()) {
    const NSAttributes& first = attributed->runs().front().attributes;
    if (first.font) style.font = first.font;
    if (first.foregroundColor) color = first.foregroundColor;
    if (auto paragraph = attributed->firstParagraphStyle()) style.lineSpacing = paragraph->lineSpacing();
  }
  // Content coordinates: the whole text, the scroll view's clip shows a part.
  const double height = std::max(contentSize().height, bounds().size.height) + 10000;
  if (!drawing.mayShow(CGRectMake(inset.left + padding, inset.top, width, height))) return;
  drawing.drawText(text(), CGRectMake(inset.left + padding, inset.top, width, height), style, color, nullptr,
                   CGSizeZero);
  if (isEditing() && (style.alignment == NSTextAlignmentLeft || style.alignment == NSTextAlignmentNatural)) {
    TextStyle lines = style;
    lines.maxWidth = width;
    drawing.drawCaret(caretAfterText(text(), lines, CGPointMake(inset.left + padding, inset.top)));
  }
}

std::optional<CGRect> UITextView::drawingReach(const CGRect& reach) const { return std::nullopt; }
