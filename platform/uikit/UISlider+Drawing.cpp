/*
 * Paints the slider with cairo. First comes a 2-point round-capped track split at the thumb's
 * centre: the part on the left uses the minimum tint (the view tint when unset), and the part on
 * the right uses the maximum tint (light grey when unset). Then comes the thumb, drawn either as
 * the current state's image or as a filled circle with a thin grey outline.
 */
#include <cmath>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UISlider.h"
#include "uikit/ViewDrawing.h"

void UISlider::draw(ViewDrawing& drawing) const {
  cairo_t* cr = drawing.cr();
  const CGRect b = bounds();
  const CGRect thumb = thumbRect();
  // Drawing is skipped when neither the bounds nor the thumb can show.
  if (!drawing.mayShow(ViewDrawing::unionOf(b, thumb))) return;
  const double y = CGRectGetMidY(b), split = CGRectGetMidX(thumb);
  // The save and restore keep the line width, cap and colour from leaking into later drawing.
  cairo_save(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const auto minTint = minimumTrackTintColor() ? minimumTrackTintColor() : tintColor();
  const auto maxTint = maximumTrackTintColor() ? maximumTrackTintColor() : UIColor::colorWithWhite_alpha(0.72, 1);
  if (maxTint) {
    drawing.setColor(*maxTint);
    cairo_move_to(cr, split, y);
    // The 1-point inset keeps the 2-point round cap inside the bounds.
    cairo_line_to(cr, CGRectGetMaxX(b) - 1, y);
    cairo_stroke(cr);
  }
  if (minTint) {
    drawing.setColor(*minTint);
    cairo_move_to(cr, b.origin.x + 1, y);
    cairo_line_to(cr, split, y);
    cairo_stroke(cr);
  }
  if (auto image = currentThumbImage()) {
    CGContext(cr).drawUIImage(*image, thumb);
  } else {
    cairo_new_path(cr);
    // The radius is half the width less 0.5, which keeps the outline inside the thumb rectangle.
    cairo_arc(cr, CGRectGetMidX(thumb), CGRectGetMidY(thumb), thumb.size.width / 2 - 0.5, 0, 2 * M_PI);
    drawing.setColor(*(thumbTintColor() ? thumbTintColor() : UIColor::whiteColor()));
    // fill_preserve keeps the circle's path so the same path can be stroked as the outline.
    cairo_fill_preserve(cr);
    drawing.setColor(*UIColor::colorWithWhite_alpha(0.75, 1));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

std::optional<CGRect> UISlider::drawingReach(const CGRect& reach) const { return std::nullopt; }
