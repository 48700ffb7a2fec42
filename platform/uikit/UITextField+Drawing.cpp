/*
 * Draws the field in layers: a background image or the border style's frame, then the clear
 * button, then the text or placeholder clipped to textRect, then the caret. All four positions
 * come from the field's own geometry methods, so what is drawn matches what touches hit.
 */
#include <cmath>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UITextField.h"
#include "uikit/ViewDrawing.h"

void UITextField::draw(ViewDrawing& drawing) const {
  cairo_t* cr = drawing.cr();
  const CGRect b = bounds();
  if (!drawing.mayShow(b)) return;
  CGContext context(cr);
  if (background()) {
    context.drawUIImage(*background(), b);
  } else if (borderStyle() == UITextBorderStyleRoundedRect) {
    // The platform's rounded field: white, a thin grey edge, corners of 5.
    if (!backgroundColor()) drawing.fill(UIColor::whiteColor(), b, 5);
    // A 0.5-point line is centred on the path, so pulling the path in by 0.25 puts the line's
    // outer edge exactly on the bounds.
    drawing.roundedRectPath(CGRectInset(b, 0.25, 0.25), 5);
    drawing.setColor(*UIColor::colorWithWhite_alpha(0.8, 1));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
  } else if (borderStyle() == UITextBorderStyleLine || borderStyle() == UITextBorderStyleBezel) {
    // Same rule for a 1-point line: an inset of 0.5 keeps the whole stroke inside the bounds.
    drawing.roundedRectPath(CGRectInset(b, 0.5, 0.5), 0);
    drawing.setColor(*(borderStyle() == UITextBorderStyleLine ? UIColor::blackColor() : UIColor::grayColor()));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // The text area: inside the padding, beside the side views and the clear button.
  const CGRect area = textRect();
  // A grey disc fills the clear rect, with a white X whose ends sit 4 points in from each corner;
  // in the 14-point button the X spans 6 points.
  if (const CGRect clear = clearButtonRect(); !CGRectIsEmpty(clear)) {
    cairo_new_path(cr);
    cairo_arc(cr, CGRectGetMidX(clear), CGRectGetMidY(clear), clear.size.width / 2, 0, 2 * M_PI);
    drawing.setColor(*UIColor::colorWithWhite_alpha(0.7, 1));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    drawing.setColor(*UIColor::whiteColor());
    cairo_move_to(cr, clear.origin.x + 4, clear.origin.y + 4);
    cairo_line_to(cr, CGRectGetMaxX(clear) - 4, CGRectGetMaxY(clear) - 4);
    cairo_move_to(cr, CGRectGetMaxX(clear) - 4, clear.origin.y + 4);
    cairo_line_to(cr, clear.origin.x + 4, CGRectGetMaxY(clear) - 4);
    cairo_stroke(cr);
  }
  // Empty text means displayedText is the placeholder (or nothing), so the placeholder grey is
  // picked from the same test.
  const bool placeholder = text().empty();
  const auto color =
      placeholder ? UIColor::colorWithWhite_alpha(0.7, 1) : (textColor() ? textColor() : UIColor::blackColor());
  // The clip stops long text from running under the clear button or the side views. The restore
  // removes the clip so the caret is not cut by it.
  cairo_save(cr);
  drawing.roundedRectPath(area, 0);
  cairo_clip(cr);
  drawing.drawLine(displayedText(), area, font(), textAlignment(), color);
  cairo_restore(cr);
  // A steady caret where typing goes.
  drawing.drawCaret(caretRect());
}

std::optional<CGRect> UITextField::drawingReach(const CGRect& reach) const { return std::nullopt; }
