#pragma once

#include <memory>
#include <string>

#include "graphics/CairoHandles.h"
#include "graphics/TextMeasure.h"

class UIFont;

// Pango layouts on the face UIFont draws with, shared by measurement and drawing.
namespace PangoText {
// This thread's pango context: 72 dpi (one pixel per point), unhinted metrics.
PangoContext* threadContext();
PangoFontDescriptionPtr fontDescription(const UIFont& font);

// A laid-out text and what it measures. `visibleHeight` is the height of the
// lines kept, which drawing clips to.
struct Prepared {
  PangoLayoutPtr layout;
  TextLayoutResult result;
  double visibleHeight = 0;
  double xOffset = 0;  // where an unwrapped line starts for its alignment
};
// The text laid out in the style: kept by this thread for the next ask of the
// same text and style (see TextMeasure::kLayoutCacheEntries), so it is shared
// and must not be changed.
std::shared_ptr<const Prepared> prepare(const std::string& text, const TextStyle& style);
}  // namespace PangoText
