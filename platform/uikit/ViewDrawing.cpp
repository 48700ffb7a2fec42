/*
 * Holds per-thread drawing state for the view renderer, plus drawing helpers built on one cairo
 * context. A CullingScope records one context and its clip extents in device space. While that
 * scope lives, mayShow tests rectangles against that area, but only for the same context;
 * NoCullingScope clears the context so everything draws. noteMoving collects device-space
 * rectangles of clock-driven drawing until forgetMoving clears them, and moved and movingRects
 * read them back. The fill, text, line and caret helpers wrap CGContext calls and return early on
 * empty or transparent input.
 */
#include "uikit/ViewDrawing.h"

#include <algorithm>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"

namespace {

// Set while drawing when something drawn changes with the clock by itself,
// with the parts of the surface (device space) where each such thing was drawn.
thread_local bool drawingMoves = false;
thread_local std::vector<CGRect> drawingMovingRects;

// The one context being culled, and the part of its surface being drawn.
thread_local cairo_t* cullingContext = nullptr;
thread_local CGRect cullingRect{};

// Maps all four corners to device space and keeps their extremes, so a turned rectangle gives its
// axis-aligned pixel box: a 10×10 square turned 45° about its origin spans about 14.1 pixels each
// way.
CGRect deviceBoundsIn(cairo_t* cr, const CGRect& rect) {
  double xs[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x, rect.origin.x + rect.size.width};
  double ys[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height, rect.origin.y + rect.size.height};
  double left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    // The first corner seeds every bound, so the zero starting values never take part.
    left = i == 0 ? xs[i] : std::min(left, xs[i]);
    right = i == 0 ? xs[i] : std::max(right, xs[i]);
    top = i == 0 ? ys[i] : std::min(top, ys[i]);
    bottom = i == 0 ? ys[i] : std::max(bottom, ys[i]);
  }
  return CGRectMake(left, top, right - left, bottom - top);
}

}  // namespace

CGRect ViewDrawing::deviceBounds(const CGRect& rect) const { return deviceBoundsIn(cr_, rect); }

bool ViewDrawing::culls() const { return cr_ == cullingContext; }

bool ViewDrawing::mayShow(const CGRect& rect) const {
  // Any other context, and every context while NoCullingScope has cleared this one, is never
  // culled.
  if (cr_ != cullingContext) return true;
  const CGRect bounds = deviceBounds(rect);
  // Antialiased edges and line widths reach a little past the rectangle.
  constexpr double kEdge = 3;
  // Strict overlap widened by kEdge: against an area starting at x=100, bounds ending at 98 may
  // show (101 > 100), but bounds ending at 97 do not.
  return CGRectGetMaxX(bounds) + kEdge > CGRectGetMinX(cullingRect) &&
         CGRectGetMinX(bounds) - kEdge < CGRectGetMaxX(cullingRect) &&
         CGRectGetMaxY(bounds) + kEdge > CGRectGetMinY(cullingRect) &&
         CGRectGetMinY(bounds) - kEdge < CGRectGetMaxY(cullingRect);
}

void ViewDrawing::noteMoving(const CGRect& rect) const {
  drawingMoves = true;
  // Kept in device space, so the rectangles stay comparable after the current transform is
  // restored.
  drawingMovingRects.push_back(deviceBounds(rect));
}

void ViewDrawing::forgetMoving() {
  drawingMoves = false;
  drawingMovingRects.clear();
}

bool ViewDrawing::moved() { return drawingMoves; }

const std::vector<CGRect>& ViewDrawing::movingRects() { return drawingMovingRects; }

// The previous context and rect are saved so nested scopes restore them; clip extents arrive in
// user space, hence the conversion.
ViewDrawing::CullingScope::CullingScope(cairo_t* cr) : savedContext_(cullingContext), savedRect_(cullingRect) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cullingContext = cr;
  cullingRect = deviceBoundsIn(cr, CGRectMake(x1, y1, x2 - x1, y2 - y1));
}

ViewDrawing::CullingScope::~CullingScope() {
  cullingContext = savedContext_;
  cullingRect = savedRect_;
}

// Only the context is cleared; cullingRect is left as it was, and nothing reads it while no
// context matches.
ViewDrawing::NoCullingScope::NoCullingScope() : savedContext_(cullingContext) { cullingContext = nullptr; }

ViewDrawing::NoCullingScope::~NoCullingScope() { cullingContext = savedContext_; }

CGRect ViewDrawing::unionOf(const CGRect& a, const CGRect& b) {
  // Minimum of the two minimums and maximum of the two maximums: (0,0,10,10) and (5,5,10,10) give
  // (0,0,15,15).
  const double left = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), top = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  return CGRectMake(left, top, std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)) - left,
                    std::max(CGRectGetMaxY(a), CGRectGetMaxY(b)) - top);
}

void ViewDrawing::setColor(const UIColor& color, double alpha) const {
  // The extra alpha multiplies the colour's own: 0.5 at 0.5 gives 0.25.
  cairo_set_source_rgba(cr_, color.red(), color.green(), color.blue(), color.alpha() * alpha);
}

void ViewDrawing::roundedRectPath(const CGRect& rect, double radius) const {
  cairo_new_path(cr_);
  addRoundedRectPath(cr_, rect, radius);
}

void ViewDrawing::fill(const std::shared_ptr<UIColor>& color, const CGRect& rect, double radius) const {
  // A transparent colour still fills when it carries a pattern image.
  if (!color || (color->alpha() <= 0 && !color->patternImage())) return;
  CGContext context(cr_);
  // Save and restore keep the new path and source out of the caller's state.
  cairo_save(cr_);
  roundedRectPath(rect, radius);
  context.setFillColorWithColor(color);
  context.fillPath();
  cairo_restore(cr_);
}

void ViewDrawing::drawText(const std::string& text, const CGRect& rect, TextStyle style,
                           const std::shared_ptr<UIColor>& color, const std::shared_ptr<UIColor>& shadowColor,
                           CGSize shadowOffset) const {
  if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
  style.maxWidth = rect.size.width;
  CGContext context(cr_);
  // The shadow is drawn first so the text covers it.
  if (shadowColor && shadowColor->alpha() > 0)
    context.drawText(text, CGRectOffset(rect, shadowOffset.width, shadowOffset.height), style, shadowColor);
  context.drawText(text, rect, style, color);
}

void ViewDrawing::drawLine(const std::string& text, const CGRect& rect, const std::shared_ptr<UIFont>& font,
                           NSTextAlignment alignment, const std::shared_ptr<UIColor>& color) const {
  if (text.empty()) return;
  TextStyle style;
  style.font = font ? font : UIFont::systemFontOfSize(17);
  style.numberOfLines = 1;
  style.lineBreakMode = NSLineBreakByTruncatingTail;
  style.alignment = alignment;
  const double h = style.font->lineHeight();
  // Centred vertically: with a rect height of 44 and a line height of 20, the line's top sits 12
  // below the rect's top.
  const CGRect line = CGRectMake(rect.origin.x, rect.origin.y + (rect.size.height - h) / 2, rect.size.width, h + 1);
  drawText(text, line, style, color, nullptr, CGSizeZero);
}

void ViewDrawing::drawCaret(const CGRect& caret) const {
  if (!CGRectIsEmpty(caret)) fill(UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1), caret, 1);
}
