/*
 * Draws a table cell's separator line on top of its subviews. Nothing is drawn when the cell is
 * not inside a table, when the table's separator style is none, or when the drawing cannot show
 * the cell's bounds. The line uses a fixed gray when the table has no separator color.
 */
#include "graphics/UIColor.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/ViewDrawing.h"

// The separator line along the bottom, within the separator insets (the
// cell's own, else the table's).
void UITableViewCell::drawOverSubviews(ViewDrawing& drawing) const {
  const UITableView* table = tableViewPtr();
  if (!table || table->separatorStyle() == UITableViewCellSeparatorStyleNone) return;
  const CGRect b = bounds();
  if (!drawing.mayShow(b)) return;
  const UIEdgeInsets cellInset = separatorInset();
  const UIEdgeInsets inset = cellInset == UIEdgeInsetsZero ? table->separatorInset() : cellInset;
  const auto color = table->separatorColor() ? table->separatorColor() : UIColorRGB255(200, 199, 204);
  cairo_t* cr = drawing.cr();
  cairo_new_path(cr);
  // A half-point-high strip whose bottom is the bounds' bottom edge. For example, width 320 with
  // left inset 15 and right inset 0 gives a 305-wide line starting at x 15.
  cairo_rectangle(cr, b.origin.x + inset.left, CGRectGetMaxY(b) - 0.5, b.size.width - inset.left - inset.right, 0.5);
  drawing.setColor(*color);
  cairo_fill(cr);
}
