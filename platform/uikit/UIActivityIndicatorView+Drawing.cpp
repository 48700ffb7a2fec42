/*
 * Paints the activity indicator's wheel with cairo into a ViewDrawing. Its drawing reach is
 * reported as nullopt.
 */
#include <algorithm>
#include <cmath>

#include "graphics/UIColor.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/ViewDrawing.h"

// Twelve spokes around the centre, fading from the top one clockwise.
void UIActivityIndicatorView::draw(ViewDrawing& drawing) const {
  // A stopped indicator that hides when stopped draws nothing, even if the view itself is not
  // hidden.
  if (!isAnimating() && hidesWhenStopped()) return;
  cairo_t* cr = drawing.cr();
  const CGRect b = bounds();
  if (!drawing.mayShow(b)) return;
  const bool large = activityIndicatorViewStyle() == UIActivityIndicatorViewStyleWhiteLarge;
  // The outer radius is half the shorter side, and each spoke runs from half of it to 90% of it. A
  // 20x20 view gives spokes from 5 to 9 points out.
  const double outer = std::min(b.size.width, b.size.height) / 2, inner = outer * 0.5;
  // The set colour wins. Without one, the gray style falls back to gray and every other style to
  // white.
  const auto ink = color()                                                              ? color()
                   : activityIndicatorViewStyle() == UIActivityIndicatorViewStyleGray ? UIColor::grayColor()
                                                                                      : UIColor::whiteColor();
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, large ? 3.5 : 2);
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    // The alpha falls with the spoke index: 1.0 at i = 0, 0.625 at i = 6 and 0.3125 at i = 11.
    drawing.setColor(*ink, 0.25 + 0.75 * (12 - i) / 12.0);
    // Angles run clockwise from the top. The y term subtracts the cosine because y grows downward.
    cairo_move_to(cr, CGRectGetMidX(b) + inner * std::sin(a), CGRectGetMidY(b) - inner * std::cos(a));
    cairo_line_to(cr, CGRectGetMidX(b) + outer * 0.9 * std::sin(a), CGRectGetMidY(b) - outer * 0.9 * std::cos(a));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

std::optional<CGRect> UIActivityIndicatorView::drawingReach(const CGRect& reach) const { return std::nullopt; }
