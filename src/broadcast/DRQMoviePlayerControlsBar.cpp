/*
 * Fills the bar with its colour when drawn, and asks for a redraw only when setColor is given a
 * different colour.
 */
#include "broadcast/DRQMoviePlayerControlsBar.h"

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"

DRQMoviePlayerControlsBar::DRQMoviePlayerControlsBar() { setOpaque(false); }

void DRQMoviePlayerControlsBar::setColor(std::shared_ptr<UIColor> color) {
  // The same pointer, both null, or two equal colours leave nothing to redraw.
  if (color == color_ || (color && color_ && color->isEqual(*color_))) return;
  color_ = std::move(color);
  setNeedsDisplay();
}

void DRQMoviePlayerControlsBar::drawRect(const CGRect& rect) {
  auto context = UIGraphicsGetCurrentContext();
  if (!context || !color_) return;
  context->setFillColorWithColor(color_);
  context->fillRect(rect);
}
