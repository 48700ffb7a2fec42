/*
 * Draws each page dot as a filled circle in the rect from rectForDotAtIndex, using the current
 * tint for displayedPage and the normal tint for the rest. A null tint falls back to the defaults
 * shown. Nothing is drawn when showsDots is false.
 */
#include <algorithm>
#include <cmath>

#include "graphics/UIColor.h"
#include "uikit/UIPageControl.h"
#include "uikit/ViewDrawing.h"

void UIPageControl::draw(ViewDrawing& drawing) const {
  if (!showsDots()) return;
  cairo_t* cr = drawing.cr();
  const auto normal = pageIndicatorTintColor() ? pageIndicatorTintColor() : UIColor::colorWithWhite_alpha(1, 0.2);
  const auto current = currentPageIndicatorTintColor() ? currentPageIndicatorTintColor() : UIColor::whiteColor();
  for (long i = 0; i < numberOfPages(); ++i) {
    const CGRect dot = rectForDotAtIndex(i);
    cairo_new_path(cr);
    // Radius is half the shorter side: 3.5 for a 7×7 dot.
    cairo_arc(cr, CGRectGetMidX(dot), CGRectGetMidY(dot), std::min(dot.size.width, dot.size.height) / 2, 0, 2 * M_PI);
    drawing.setColor(*(i == displayedPage() ? current : normal));
    cairo_fill(cr);
  }
}

// Returns nullopt whatever reach is passed.
std::optional<CGRect> UIPageControl::drawingReach(const CGRect& reach) const { return std::nullopt; }
