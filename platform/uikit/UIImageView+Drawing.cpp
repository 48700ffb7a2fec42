#include <algorithm>

#include "graphics/CGContext.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/ViewDrawing.h"

namespace {

// Where an image of `size` goes in `bounds` for a content mode.
CGRect placeImage(const CGSize& size, const CGRect& bounds, UIViewContentMode mode) {
  const double bw = bounds.size.width, bh = bounds.size.height;
  const double sw = size.width, sh = size.height;
  const double left = bounds.origin.x, top = bounds.origin.y;
  const double midX = left + (bw - sw) / 2, midY = top + (bh - sh) / 2;
  const double right = left + bw - sw, bottom = top + bh - sh;
  switch (mode) {
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
      if (sw <= 0 || sh <= 0) return bounds;
      const double fx = bw / sw, fy = bh / sh;
      const double f = mode == UIViewContentModeScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
      return CGRectMake(left + (bw - sw * f) / 2, top + (bh - sh * f) / 2, sw * f, sh * f);
    }
    case UIViewContentModeCenter:
      return CGRectMake(midX, midY, sw, sh);
    case UIViewContentModeTop:
      return CGRectMake(midX, top, sw, sh);
    case UIViewContentModeBottom:
      return CGRectMake(midX, bottom, sw, sh);
    case UIViewContentModeLeft:
      return CGRectMake(left, midY, sw, sh);
    case UIViewContentModeRight:
      return CGRectMake(right, midY, sw, sh);
    case UIViewContentModeTopLeft:
      return CGRectMake(left, top, sw, sh);
    case UIViewContentModeTopRight:
      return CGRectMake(right, top, sw, sh);
    case UIViewContentModeBottomLeft:
      return CGRectMake(left, bottom, sw, sh);
    case UIViewContentModeBottomRight:
      return CGRectMake(right, bottom, sw, sh);
    default:
      return bounds;  // scale to fill, redraw
  }
}

}  // namespace

void UIImageView::draw(ViewDrawing& drawing) const {
  const auto image = displayedImage();
  if (isAnimating() || (this->image() && this->image()->images().size() > 1)) drawing.noteMoving(bounds());
  if (!image) return;
  const CGRect rect = placeImage(image->size(), bounds(), contentMode());
  if (!drawing.mayShow(rect)) return;
  CGContext context(drawing.cr());
  context.drawUIImage(*image, rect, 1.0, tintColor());
}

std::optional<CGRect> UIImageView::drawingReach(const CGRect& reach) const {
  // Frames that change by themselves are noted as they are drawn: their reach
  // is not told, so they are never left out of a drawing.
  if (isAnimating() || (this->image() && this->image()->images().size() > 1)) return std::nullopt;
  // The picture is where its content mode puts it.
  const auto image = displayedImage();
  if (!image) return reach;
  const CGRect b = bounds();
  return ViewDrawing::unionOf(reach, CGRectOffset(placeImage(image->size(), b, contentMode()), -b.origin.x, -b.origin.y));
}
