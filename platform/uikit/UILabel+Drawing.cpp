#include <algorithm>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/CALayer.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UILabel.h"
#include "uikit/ViewDrawing.h"

// A layer shadow of a see-through label (no background, no shadow path)
// follows its glyphs rather than its rectangle.
bool UILabel::drawsLayerShadow() const {
  const CALayer* layer = existingLayer().get();
  if (!layer || layer->shadowOpacity() <= 0 || layer->shadowPath()) return false;
  const auto& background = backgroundColor();
  return !background || (background->alpha() <= 0 && !background->patternImage());
}

void UILabel::draw(ViewDrawing& drawing) const {
  if (text().empty()) return;
  TextStyle style;
  style.font = font();
  style.numberOfLines = int(std::max(0L, numberOfLines()));
  style.lineBreakMode = lineBreakMode();
  style.alignment = textAlignment();
  style.lineSpacing = lineSpacing();
  auto color = currentTextColor();
  // An attributed text shows in the font and colour of its first run, when set.
  if (const auto& attributed = attributedText(); attributed && !attributed->runs().empty()) {
    const NSAttributes& first = attributed->runs().front().attributes;
    if (first.font) style.font = first.font;
    if (first.foregroundColor) color = first.foregroundColor;
  }
  auto shadow = shadowColor();
  CGSize offset = shadowOffset();
  if (const CALayer* layer = existingLayer().get(); !shadow && drawsLayerShadow()) {
    auto layerColor = layer->shadowColor() ? layer->shadowColor() : UIColor::blackColor();
    shadow = layerColor->colorWithAlphaComponent(layerColor->alpha() * std::clamp(layer->shadowOpacity(), 0.0, 1.0));
    offset = layer->shadowOffset();
  }
  // The text stays within the bounds' width and, vertically, within them or
  // its one line centred on them; its shadow is offset from it.
  {
    const double line = (style.font ? style.font->lineHeight() : 17.0) + std::max(0.0, style.lineSpacing);
    const CGRect b = bounds();
    const CGRect text = CGRectInset(b, 0, -2 * line);
    const CGRect reach = ViewDrawing::unionOf(text, CGRectOffset(text, offset.width, offset.height));
    if (!drawing.mayShow(reach)) return;
  }
  const CGRect rect = textRectForBounds_limitedToNumberOfLines(bounds(), numberOfLines());
  drawing.drawText(text(), rect, style, color ? color : UIColor::blackColor(), shadow, offset);
}

std::optional<CGRect> UILabel::drawingReach(const CGRect& reach) const { return std::nullopt; }
