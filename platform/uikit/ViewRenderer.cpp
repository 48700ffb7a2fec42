#include "uikit/ViewRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/CairoHandles.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/CAShapeLayer.h"
#include "graphics/UIFont.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UIPageControl.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

// Beyond this many nested views something is wrong; the rest is not drawn.
constexpr int kMaxDepth = 200;

bool invertible(const CGAffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  return det != 0 && std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty);
}

// The path of the rounded rectangle alone, in place of what cr held.
void roundedRectPath(cairo_t* cr, const CGRect& r, double radius) {
  cairo_new_path(cr);
  addRoundedRectPath(cr, r, radius);
}

void setColor(cairo_t* cr, const UIColor& color, double alpha = 1.0) {
  cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
}

// Fills the rounded rectangle with a colour (pattern colours tile their image).
void fillWithColor(cairo_t* cr, const std::shared_ptr<UIColor>& color, const CGRect& rect, double radius) {
  if (!color || (color->alpha() <= 0 && !color->patternImage())) return;
  CGContext context(cr);
  cairo_save(cr);
  roundedRectPath(cr, rect, radius);
  context.setFillColorWithColor(color);
  context.fillPath();
  cairo_restore(cr);
}

void addBezierPath(cairo_t* cr, const UIBezierPath& path) {
  cairo_new_path(cr);
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case UIBezierPath::ElementType::MoveTo:
        cairo_move_to(cr, e.p1.x, e.p1.y);
        break;
      case UIBezierPath::ElementType::LineTo:
        if (cairo_has_current_point(cr))
          cairo_line_to(cr, e.p1.x, e.p1.y);
        else
          cairo_move_to(cr, e.p1.x, e.p1.y);
        break;
      case UIBezierPath::ElementType::QuadCurveTo: {
        double x0 = e.c1.x, y0 = e.c1.y;
        if (cairo_has_current_point(cr))
          cairo_get_current_point(cr, &x0, &y0);
        else
          cairo_move_to(cr, x0, y0);
        cairo_curve_to(cr, x0 + 2.0 / 3 * (e.c1.x - x0), y0 + 2.0 / 3 * (e.c1.y - y0),
                       e.p1.x + 2.0 / 3 * (e.c1.x - e.p1.x), e.p1.y + 2.0 / 3 * (e.c1.y - e.p1.y), e.p1.x, e.p1.y);
        break;
      }
      case UIBezierPath::ElementType::CurveTo:
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, e.c1.x, e.c1.y);
        cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p1.x, e.p1.y);
        break;
      case UIBezierPath::ElementType::Arc:
        if (e.clockwise)
          cairo_arc(cr, e.p1.x, e.p1.y, std::max(0.0, e.radius), e.startAngle, e.endAngle);
        else
          cairo_arc_negative(cr, e.p1.x, e.p1.y, std::max(0.0, e.radius), e.startAngle, e.endAngle);
        break;
      case UIBezierPath::ElementType::Close:
        if (cairo_has_current_point(cr)) cairo_close_path(cr);
        break;
    }
  }
}

CGRect shadowReach(const CALayer& layer, const CGRect& rect);
CGRect deviceBounds(cairo_t* cr, const CGRect& rect);

// A soft shadow: the shape in the shadow colour, widened in steps that fade
// towards the blur radius.
void drawShadow(cairo_t* cr, const CALayer& layer, const CGRect& rect, double radius) {
  const double opacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0);
  if (opacity <= 0) return;
  const auto color = layer.shadowColor() ? layer.shadowColor() : UIColor::blackColor();
  const double blur = std::max(0.0, layer.shadowRadius());
  const int steps = blur > 0 ? 4 : 1;
  cairo_save(cr);
  // The group below is a picture as large as the clip: without this one, as large as the whole
  // surface for every shadow of every frame. The shadow's reach, with a margin for its smoothed
  // edge, is all it can cover; clipped to whole pixels around it, the shadow is drawn exactly as
  // on the whole surface, however the layer is turned.
  const CGRect reach = deviceBounds(cr, CGRectInset(shadowReach(layer, rect), -2, -2));
  const double left = std::floor(CGRectGetMinX(reach)), top = std::floor(CGRectGetMinY(reach));
  cairo_matrix_t userSpace;
  cairo_get_matrix(cr, &userSpace);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, left, top, std::ceil(CGRectGetMaxX(reach)) - left, std::ceil(CGRectGetMaxY(reach)) - top);
  cairo_clip(cr);
  cairo_set_matrix(cr, &userSpace);
  cairo_translate(cr, layer.shadowOffset().width, layer.shadowOffset().height);
  cairo_push_group(cr);
  for (int k = steps; k >= 1; --k) {
    const double spread = blur * double(k) / steps;
    if (layer.shadowPath())
      addBezierPath(cr, *layer.shadowPath());
    else
      roundedRectPath(cr, rect, radius);
    setColor(cr, *color, 1.0 / steps);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2 * spread);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (spread > 0) cairo_stroke(cr);
    cairo_new_path(cr);
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

void drawBorder(cairo_t* cr, const CALayer& layer, const CGRect& rect, double radius) {
  const double width = layer.borderWidth();
  if (width <= 0) return;
  const auto color = layer.borderColor() ? layer.borderColor() : UIColor::blackColor();
  cairo_save(cr);
  roundedRectPath(cr, CGRectInset(rect, width / 2, width / 2), std::max(0.0, radius - width / 2));
  setColor(cr, *color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawContents(cairo_t* cr, const CALayer& layer, const CGRect& rect) {
  if (!layer.contents()) return;
  CGRect target = rect;
  const std::string& gravity = layer.contentsGravity();
  const CGSize size = layer.contents()->size();
  if ((gravity == "resizeAspect" || gravity == "resizeAspectFill") && size.width > 0 && size.height > 0) {
    // Kept in proportion, centred: fitted inside, or filling and cut at the bounds.
    const double sx = rect.size.width / size.width, sy = rect.size.height / size.height;
    const double scale = gravity == "resizeAspect" ? std::min(sx, sy) : std::max(sx, sy);
    const double w = size.width * scale, h = size.height * scale;
    target = CGRectMake(rect.origin.x + (rect.size.width - w) / 2, rect.origin.y + (rect.size.height - h) / 2, w, h);
  }
  cairo_save(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  CGContext context(cr);
  context.drawUIImage(*layer.contents(), target);
  cairo_restore(cr);
}

// Strokes only the part of the path between strokeStart and strokeEnd.
void strokeShape(cairo_t* cr, const CAShapeLayer& shape) {
  const double start = std::clamp(shape.strokeStart(), 0.0, 1.0), end = std::clamp(shape.strokeEnd(), 0.0, 1.0);
  if (end <= start || shape.lineWidth() <= 0 || !shape.strokeColor()) return;
  cairo_set_line_width(cr, shape.lineWidth());
  cairo_set_line_cap(cr, shape.lineCap() == "round"    ? CAIRO_LINE_CAP_ROUND
                         : shape.lineCap() == "square" ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
  if (start > 0 || end < 1) {
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    double length = 0, lastX = 0, lastY = 0, moveX = 0, moveY = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
      const cairo_path_data_t& d = flat->data[i];
      if (d.header.type == CAIRO_PATH_MOVE_TO) {
        lastX = flat->data[i + 1].point.x, lastY = flat->data[i + 1].point.y;
        moveX = lastX, moveY = lastY;
      } else if (d.header.type == CAIRO_PATH_LINE_TO) {
        const double x = flat->data[i + 1].point.x, y = flat->data[i + 1].point.y;
        length += std::hypot(x - lastX, y - lastY);
        lastX = x, lastY = y;
      } else if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
        length += std::hypot(moveX - lastX, moveY - lastY);
        lastX = moveX, lastY = moveY;
      }
    }
    cairo_path_destroy(flat);
    if (length <= 0) return;
    const double dashes[2] = {(end - start) * length, length + 1};
    cairo_set_dash(cr, dashes, 2, -start * length);
  }
  setColor(cr, *shape.strokeColor());
  cairo_stroke_preserve(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void drawLayerTree(CALayer& layer, cairo_t* cr, int depth);

void drawSublayers(const CALayer* layer, cairo_t* cr, int depth) {
  if (!layer) return;
  for (const auto& sub : layer->sublayers())
    if (sub) drawLayerTree(*sub, cr, depth + 1);
}

void drawLayerTree(CALayer& layer, cairo_t* cr, int depth) {
  if (depth > kMaxDepth || layer.isHidden() || layer.opacity() <= 0) return;
  if (UIView* view = layer.delegateView()) {
    ViewRenderer::drawView(*view, cr);
    return;
  }
  const CGRect frame = layer.frame();
  const CGAffineTransform t = CATransform3DGetAffineTransform(layer.transform());
  if (!invertible(t)) return;
  cairo_save(cr);
  cairo_translate(cr, CGRectGetMidX(frame), CGRectGetMidY(frame));
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr, &m);
  cairo_translate(cr, -frame.size.width / 2, -frame.size.height / 2);
  const double opacity = std::clamp(layer.opacity(), 0.0, 1.0);
  if (opacity < 1) cairo_push_group(cr);

  const CGRect local = CGRectMake(0, 0, frame.size.width, frame.size.height);
  const double radius = layer.cornerRadius();
  drawShadow(cr, layer, local, radius);
  fillWithColor(cr, layer.backgroundColor(), local, radius);
  cairo_save(cr);
  if (layer.masksToBounds()) {
    roundedRectPath(cr, local, radius);
    cairo_clip(cr);
  }
  drawContents(cr, layer, local);
  if (auto* shape = dynamic_cast<CAShapeLayer*>(&layer); shape && shape->path()) {
    addBezierPath(cr, *shape->path());
    if (shape->fillColor() && shape->fillColor()->alpha() > 0) {
      setColor(cr, *shape->fillColor());
      cairo_fill_preserve(cr);
    }
    strokeShape(cr, *shape);
    cairo_new_path(cr);
  }
  drawSublayers(&layer, cr, depth);
  cairo_restore(cr);
  drawBorder(cr, layer, local, radius);

  if (opacity < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

thread_local int viewDepth = 0;

// --- What each kind of view draws of its own, in bounds coordinates ---

void drawCustom(UIView& view, cairo_t* cr) {
  if (!view.hasCustomDrawing()) return;
  cairo_save(cr);
  auto context = std::make_shared<CGContext>(cr);
  UIGraphicsPushContext(context);
  view.drawRect(view.bounds());
  UIGraphicsPopContext();
  cairo_restore(cr);
}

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

// Set while drawing when something drawn changes with the clock by itself,
// with the parts of the surface (device space) where each such thing was drawn.
thread_local bool drawingMoves = false;
thread_local std::vector<CGRect> drawingMovingRects;

// The device-space (pixel) bounds of a rectangle of the current user space.
CGRect deviceBounds(cairo_t* cr, const CGRect& rect) {
  double xs[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x, rect.origin.x + rect.size.width};
  double ys[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height, rect.origin.y + rect.size.height};
  double left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    left = i == 0 ? xs[i] : std::min(left, xs[i]);
    right = i == 0 ? xs[i] : std::max(right, xs[i]);
    top = i == 0 ? ys[i] : std::min(top, ys[i]);
    bottom = i == 0 ? ys[i] : std::max(bottom, ys[i]);
  }
  return CGRectMake(left, top, right - left, bottom - top);
}

// Notes that a rectangle of the current user space shows something moving.
void noteMoving(cairo_t* cr, const CGRect& rect) {
  drawingMoves = true;
  drawingMovingRects.push_back(deviceBounds(cr, rect));
}

// While a screen is drawn into a clipped part of its surface (only where
// something moved), what lies wholly outside that part is not drawn at all:
// cairo would clip every pixel of it away, after the text layout and image
// scaling were paid for. The part is in device space (pixels) and belongs to
// the one context drawing the screen; other contexts (a view rendered to an
// image from a drawRect) draw everything.
thread_local cairo_t* cullingContext = nullptr;
thread_local CGRect cullingRect{};

CGRect unionOf(const CGRect& a, const CGRect& b) {
  const double left = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), top = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  return CGRectMake(left, top, std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)) - left,
                    std::max(CGRectGetMaxY(a), CGRectGetMaxY(b)) - top);
}

// Whether anything drawn within a rectangle of the current user space can
// show through the part of the surface being drawn.
bool mayShow(cairo_t* cr, const CGRect& rect) {
  if (cr != cullingContext) return true;
  const CGRect bounds = deviceBounds(cr, rect);
  // Antialiased edges and line widths reach a little past the rectangle.
  constexpr double kEdge = 3;
  return CGRectGetMaxX(bounds) + kEdge > CGRectGetMinX(cullingRect) &&
         CGRectGetMinX(bounds) - kEdge < CGRectGetMaxX(cullingRect) &&
         CGRectGetMaxY(bounds) + kEdge > CGRectGetMinY(cullingRect) &&
         CGRectGetMinY(bounds) - kEdge < CGRectGetMaxY(cullingRect);
}

// Culling for the drawing of one screen into `cr`, limited to the extents of
// its clip; ends with the scope.
class CullingScope {
 public:
  explicit CullingScope(cairo_t* cr) : savedContext_(cullingContext), savedRect_(cullingRect) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cullingContext = cr;
    cullingRect = deviceBounds(cr, CGRectMake(x1, y1, x2 - x1, y2 - y1));
  }
  ~CullingScope() {
    cullingContext = savedContext_;
    cullingRect = savedRect_;
  }
  CullingScope(const CullingScope&) = delete;
  CullingScope& operator=(const CullingScope&) = delete;

 private:
  cairo_t* savedContext_;
  CGRect savedRect_;
};

// Off the context being culled (a nested drawing of its own) nothing is culled.
class NoCullingScope {
 public:
  NoCullingScope() : savedContext_(cullingContext) { cullingContext = nullptr; }
  ~NoCullingScope() { cullingContext = savedContext_; }
  NoCullingScope(const NoCullingScope&) = delete;
  NoCullingScope& operator=(const NoCullingScope&) = delete;

 private:
  cairo_t* savedContext_;
};

// Where a layer's shadow of its rectangle (or shadow path) can reach.
CGRect shadowReach(const CALayer& layer, const CGRect& rect) {
  const CGRect shape = layer.shadowPath() ? layer.shadowPath()->bounds() : rect;
  const double blur = std::max(0.0, layer.shadowRadius());
  return CGRectInset(CGRectOffset(shape, layer.shadowOffset().width, layer.shadowOffset().height), -blur, -blur);
}

void drawImageView(const UIImageView& view, cairo_t* cr) {
  const auto image = view.displayedImage();
  if (view.isAnimating() || (view.image() && view.image()->images().size() > 1)) noteMoving(cr, view.bounds());
  if (!image) return;
  const CGRect rect = placeImage(image->size(), view.bounds(), view.contentMode());
  if (!mayShow(cr, rect)) return;
  CGContext context(cr);
  context.drawUIImage(*image, rect, 1.0, view.tintColor());
}

// Whether a label's layer shadow is drawn as a shadow of its text rather than
// of its rectangle: the label has no background and the layer no shadow path.
bool labelLayerShadowFollowsText(const UILabel& label) {
  const CALayer* layer = label.existingLayer().get();
  if (!layer || layer->shadowOpacity() <= 0 || layer->shadowPath()) return false;
  const auto& background = label.backgroundColor();
  return !background || (background->alpha() <= 0 && !background->patternImage());
}

// A text drawn in a rectangle as the label lays it out.
void drawLabelText(cairo_t* cr, const std::string& text, const CGRect& rect, TextStyle style,
                   const std::shared_ptr<UIColor>& color, const std::shared_ptr<UIColor>& shadowColor,
                   CGSize shadowOffset) {
  if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
  style.maxWidth = rect.size.width;
  CGContext context(cr);
  if (shadowColor && shadowColor->alpha() > 0)
    context.drawText(text, CGRectOffset(rect, shadowOffset.width, shadowOffset.height), style, shadowColor);
  context.drawText(text, rect, style, color);
}

void drawLabel(const UILabel& label, cairo_t* cr) {
  if (label.text().empty()) return;
  TextStyle style;
  style.font = label.font();
  style.numberOfLines = int(std::max(0L, label.numberOfLines()));
  style.lineBreakMode = label.lineBreakMode();
  style.alignment = label.textAlignment();
  style.lineSpacing = label.lineSpacing();
  auto color = label.currentTextColor();
  // An attributed text shows in the font and colour of its first run, when set.
  if (const auto& attributed = label.attributedText(); attributed && !attributed->runs().empty()) {
    const NSAttributes& first = attributed->runs().front().attributes;
    if (first.font) style.font = first.font;
    if (first.foregroundColor) color = first.foregroundColor;
  }
  auto shadowColor = label.shadowColor();
  CGSize shadowOffset = label.shadowOffset();
  // A layer shadow of a see-through label follows its glyphs.
  if (const CALayer* layer = label.existingLayer().get(); !shadowColor && labelLayerShadowFollowsText(label)) {
    auto layerColor = layer->shadowColor() ? layer->shadowColor() : UIColor::blackColor();
    shadowColor =
        layerColor->colorWithAlphaComponent(layerColor->alpha() * std::clamp(layer->shadowOpacity(), 0.0, 1.0));
    shadowOffset = layer->shadowOffset();
  }
  // The text stays within the bounds' width and, vertically, within them or
  // its one line centred on them; its shadow is offset from it.
  {
    const double line = (style.font ? style.font->lineHeight() : 17.0) + std::max(0.0, style.lineSpacing);
    const CGRect b = label.bounds();
    const CGRect text = CGRectInset(b, 0, -2 * line);
    const CGRect reach = unionOf(text, CGRectOffset(text, shadowOffset.width, shadowOffset.height));
    if (!mayShow(cr, reach)) return;
  }
  const CGRect rect = label.textRectForBounds_limitedToNumberOfLines(label.bounds(), label.numberOfLines());
  drawLabelText(cr, label.text(), rect, style, color ? color : UIColor::blackColor(), shadowColor, shadowOffset);
}

// A one-line text vertically centred in a rectangle, cut with "…" at its width.
void drawLine(cairo_t* cr, const std::string& text, const CGRect& rect, const std::shared_ptr<UIFont>& font,
              NSTextAlignment alignment, const std::shared_ptr<UIColor>& color) {
  if (text.empty()) return;
  TextStyle style;
  style.font = font ? font : UIFont::systemFontOfSize(17);
  style.numberOfLines = 1;
  style.lineBreakMode = NSLineBreakByTruncatingTail;
  style.alignment = alignment;
  const double h = style.font->lineHeight();
  const CGRect line = CGRectMake(rect.origin.x, rect.origin.y + (rect.size.height - h) / 2, rect.size.width, h + 1);
  drawLabelText(cr, text, line, style, color, nullptr, CGSizeZero);
}

// The platform's caret: a steady bar in its blue.
void drawCaret(cairo_t* cr, const CGRect& caret) {
  if (!CGRectIsEmpty(caret)) fillWithColor(cr, UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1), caret, 1);
}

void drawTextField(const UITextField& field, cairo_t* cr) {
  const CGRect b = field.bounds();
  if (!mayShow(cr, b)) return;
  CGContext context(cr);
  if (field.background()) {
    context.drawUIImage(*field.background(), b);
  } else if (field.borderStyle() == UITextBorderStyleRoundedRect) {
    // The platform's rounded field: white, a thin grey edge, corners of 5.
    if (!field.backgroundColor()) fillWithColor(cr, UIColor::whiteColor(), b, 5);
    roundedRectPath(cr, CGRectInset(b, 0.25, 0.25), 5);
    setColor(cr, *UIColor::colorWithWhite_alpha(0.8, 1));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
  } else if (field.borderStyle() == UITextBorderStyleLine || field.borderStyle() == UITextBorderStyleBezel) {
    roundedRectPath(cr, CGRectInset(b, 0.5, 0.5), 0);
    setColor(cr, *(field.borderStyle() == UITextBorderStyleLine ? UIColor::blackColor() : UIColor::grayColor()));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // The text area: inside the padding, beside the side views and the clear button.
  const CGRect area = field.textRect();
  if (const CGRect clear = field.clearButtonRect(); !CGRectIsEmpty(clear)) {
    cairo_new_path(cr);
    cairo_arc(cr, CGRectGetMidX(clear), CGRectGetMidY(clear), clear.size.width / 2, 0, 2 * M_PI);
    setColor(cr, *UIColor::colorWithWhite_alpha(0.7, 1));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, *UIColor::whiteColor());
    cairo_move_to(cr, clear.origin.x + 4, clear.origin.y + 4);
    cairo_line_to(cr, CGRectGetMaxX(clear) - 4, CGRectGetMaxY(clear) - 4);
    cairo_move_to(cr, CGRectGetMaxX(clear) - 4, clear.origin.y + 4);
    cairo_line_to(cr, clear.origin.x + 4, CGRectGetMaxY(clear) - 4);
    cairo_stroke(cr);
  }
  const bool placeholder = field.text().empty();
  const auto color = placeholder ? UIColor::colorWithWhite_alpha(0.7, 1)
                                 : (field.textColor() ? field.textColor() : UIColor::blackColor());
  cairo_save(cr);
  roundedRectPath(cr, area, 0);
  cairo_clip(cr);
  drawLine(cr, field.displayedText(), area, field.font(), field.textAlignment(), color);
  cairo_restore(cr);
  // A steady caret where typing goes.
  drawCaret(cr, field.caretRect());
}

// Where a text laid out from `origin` in the style ends (left-aligned lines):
// after its last character, or at the start of the next line after a line break.
CGRect caretAfterText(const std::string& text, const TextStyle& style, const CGPoint& origin) {
  const auto font = style.font ? style.font : UIFont::systemFontOfSize(17);
  const double lineHeight = font->lineHeight();
  if (text.empty()) return CGRectMake(origin.x, origin.y, 2, lineHeight);
  const TextLayoutResult laid = TextMeasure::layoutText(text, style);
  const double pitch = laid.lineCount > 1 ? (laid.size.height - lineHeight) / (laid.lineCount - 1) : lineHeight;
  double y = origin.y + std::max(0.0, laid.size.height - lineHeight);
  double x = origin.x;
  if (text.back() == '\n') {
    // The empty line after the break, unless the layout already holds it.
    if (laid.lines.empty() || !laid.lines.back().empty())
      y += laid.lineCount > 1 ? pitch : lineHeight + std::max(0.0, style.lineSpacing);
  } else if (!laid.lines.empty()) {
    x += TextMeasure::sizeOfText(laid.lines.back(), font, 0, NSLineBreakByClipping, 1).width;
  }
  if (style.maxWidth > 0) x = std::min(x, origin.x + style.maxWidth);
  return CGRectMake(x, y, 2, lineHeight);
}

void drawTextView(const UITextView& view, cairo_t* cr) {
  if (view.text().empty() && !view.isEditing()) return;
  const UIEdgeInsets inset = view.textContainerInset();
  const double padding = 5;  // the text container's line fragment padding
  const double width = view.bounds().size.width - inset.left - inset.right - 2 * padding;
  if (width <= 0) return;
  TextStyle style;
  style.font = view.font();
  style.alignment = view.textAlignment();
  auto color = view.textColor() ? view.textColor() : UIColor::blackColor();
  if (const auto& attributed = view.attributedText(); attributed && !attributed->runs().empty()) {
    const NSAttributes& first = attributed->runs().front().attributes;
    if (first.font) style.font = first.font;
    if (first.foregroundColor) color = first.foregroundColor;
    if (auto paragraph = attributed->firstParagraphStyle()) style.lineSpacing = paragraph->lineSpacing();
  }
  // Content coordinates: the whole text, the scroll view's clip shows a part.
  const double height = std::max(view.contentSize().height, view.bounds().size.height) + 10000;
  if (!mayShow(cr, CGRectMake(inset.left + padding, inset.top, width, height))) return;
  drawLabelText(cr, view.text(), CGRectMake(inset.left + padding, inset.top, width, height), style, color, nullptr,
                CGSizeZero);
  if (view.isEditing() && (style.alignment == NSTextAlignmentLeft || style.alignment == NSTextAlignmentNatural)) {
    TextStyle lines = style;
    lines.maxWidth = width;
    drawCaret(cr, caretAfterText(view.text(), lines, CGPointMake(inset.left + padding, inset.top)));
  }
}

void drawSlider(const UISlider& slider, cairo_t* cr) {
  const CGRect b = slider.bounds();
  const CGRect thumb = slider.thumbRect();
  if (!mayShow(cr, unionOf(b, thumb))) return;
  const double y = CGRectGetMidY(b), split = CGRectGetMidX(thumb);
  cairo_save(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const auto minTint = slider.minimumTrackTintColor() ? slider.minimumTrackTintColor() : slider.tintColor();
  const auto maxTint =
      slider.maximumTrackTintColor() ? slider.maximumTrackTintColor() : UIColor::colorWithWhite_alpha(0.72, 1);
  if (maxTint) {
    setColor(cr, *maxTint);
    cairo_move_to(cr, split, y);
    cairo_line_to(cr, CGRectGetMaxX(b) - 1, y);
    cairo_stroke(cr);
  }
  if (minTint) {
    setColor(cr, *minTint);
    cairo_move_to(cr, b.origin.x + 1, y);
    cairo_line_to(cr, split, y);
    cairo_stroke(cr);
  }
  if (auto image = slider.currentThumbImage()) {
    CGContext(cr).drawUIImage(*image, thumb);
  } else {
    cairo_new_path(cr);
    cairo_arc(cr, CGRectGetMidX(thumb), CGRectGetMidY(thumb), thumb.size.width / 2 - 0.5, 0, 2 * M_PI);
    setColor(cr, *(slider.thumbTintColor() ? slider.thumbTintColor() : UIColor::whiteColor()));
    cairo_fill_preserve(cr);
    setColor(cr, *UIColor::colorWithWhite_alpha(0.75, 1));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawActivityIndicator(const UIActivityIndicatorView& view, cairo_t* cr) {
  if (!view.isAnimating() && view.hidesWhenStopped()) return;
  const CGRect b = view.bounds();
  if (!mayShow(cr, b)) return;
  const bool large = view.activityIndicatorViewStyle() == UIActivityIndicatorViewStyleWhiteLarge;
  const double outer = std::min(b.size.width, b.size.height) / 2, inner = outer * 0.5;
  const auto color = view.color()                                                            ? view.color()
                     : view.activityIndicatorViewStyle() == UIActivityIndicatorViewStyleGray ? UIColor::grayColor()
                                                                                             : UIColor::whiteColor();
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, large ? 3.5 : 2);
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    setColor(cr, *color, 0.25 + 0.75 * (12 - i) / 12.0);
    cairo_move_to(cr, CGRectGetMidX(b) + inner * std::sin(a), CGRectGetMidY(b) - inner * std::cos(a));
    cairo_line_to(cr, CGRectGetMidX(b) + outer * 0.9 * std::sin(a), CGRectGetMidY(b) - outer * 0.9 * std::cos(a));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawPageControl(const UIPageControl& control, cairo_t* cr) {
  if (!control.showsDots()) return;
  const auto normal =
      control.pageIndicatorTintColor() ? control.pageIndicatorTintColor() : UIColor::colorWithWhite_alpha(1, 0.2);
  const auto current =
      control.currentPageIndicatorTintColor() ? control.currentPageIndicatorTintColor() : UIColor::whiteColor();
  for (long i = 0; i < control.numberOfPages(); ++i) {
    const CGRect dot = control.rectForDotAtIndex(i);
    cairo_new_path(cr);
    cairo_arc(cr, CGRectGetMidX(dot), CGRectGetMidY(dot), std::min(dot.size.width, dot.size.height) / 2, 0, 2 * M_PI);
    setColor(cr, *(i == control.displayedPage() ? current : normal));
    cairo_fill(cr);
  }
}

void drawOwnContent(UIView& view, cairo_t* cr) {
  if (auto* imageView = dynamic_cast<UIImageView*>(&view))
    drawImageView(*imageView, cr);
  else if (auto* label = dynamic_cast<UILabel*>(&view))
    drawLabel(*label, cr);
  else if (auto* field = dynamic_cast<UITextField*>(&view))
    drawTextField(*field, cr);
  else if (auto* textView = dynamic_cast<UITextView*>(&view))
    drawTextView(*textView, cr);
  else if (auto* slider = dynamic_cast<UISlider*>(&view))
    drawSlider(*slider, cr);
  else if (auto* wheel = dynamic_cast<UIActivityIndicatorView*>(&view))
    drawActivityIndicator(*wheel, cr);
  else if (auto* dots = dynamic_cast<UIPageControl*>(&view))
    drawPageControl(*dots, cr);
  drawCustom(view, cr);
}

// What a view draws over its subviews: a table row's separator line.
void drawOverContent(UIView& view, cairo_t* cr) {
  auto* cell = dynamic_cast<UITableViewCell*>(&view);
  if (!cell) return;
  const UITableView* table = cell->tableViewPtr();
  if (!table || table->separatorStyle() == UITableViewCellSeparatorStyleNone) return;
  const CGRect b = cell->bounds();
  if (!mayShow(cr, b)) return;
  const UIEdgeInsets cellInset = cell->separatorInset();
  const UIEdgeInsets inset = cellInset == UIEdgeInsetsZero ? table->separatorInset() : cellInset;
  const auto color = table->separatorColor() ? table->separatorColor() : UIColorRGB255(200, 199, 204);
  cairo_new_path(cr);
  cairo_rectangle(cr, b.origin.x + inset.left, CGRectGetMaxY(b) - 0.5, b.size.width - inset.left - inset.right, 0.5);
  setColor(cr, *color);
  cairo_fill(cr);
}

// --- Alerts and action sheets over a window ---

double textHeight(const std::string& text, const std::shared_ptr<UIFont>& font, double width) {
  if (text.empty()) return 0;
  TextStyle style;
  style.font = font;
  style.maxWidth = width;
  return TextMeasure::layoutText(text, style).size.height;
}

// Where an alert or action sheet draws its card and buttons on the screen.
struct ModalLayout {
  CGRect card{};
  CGRect cancelCard{};  // an action sheet's cancel button, in a card of its own below (empty: none)
  double titleH = 0, messageH = 0;
  std::vector<CGRect> buttons;
};

// A centred card: title, message, then the buttons side by side (two) or stacked.
ModalLayout alertLayout(const UIAlertView& alert, const CGRect& screen) {
  const double w = 270, pad = 16, buttonH = 44;
  ModalLayout layout;
  layout.titleH = textHeight(alert.title().value_or(""), UIFont::boldSystemFontOfSize(17), w - 2 * pad);
  layout.messageH = textHeight(alert.message().value_or(""), UIFont::systemFontOfSize(13), w - 2 * pad);
  const long count = alert.numberOfButtons();
  const bool sideBySide = count == 2;
  const double buttonsH = count == 0 ? 0 : (sideBySide ? 1 : double(count)) * buttonH;
  const double h =
      pad + layout.titleH + (layout.titleH > 0 && layout.messageH > 0 ? 4 : 0) + layout.messageH + pad + buttonsH;
  layout.card = CGRectMake(CGRectGetMidX(screen) - w / 2, CGRectGetMidY(screen) - h / 2, w, h);
  const double y = CGRectGetMaxY(layout.card) - buttonsH;
  for (long i = 0; i < count; ++i) {
    layout.buttons.push_back(sideBySide ? CGRectMake(layout.card.origin.x + i * w / 2, y, w / 2, buttonH)
                                        : CGRectMake(layout.card.origin.x, y + i * buttonH, w, buttonH));
  }
  return layout;
}

void drawAlert(cairo_t* cr, const UIAlertView& alert, const CGRect& screen) {
  const double pad = 16;
  const auto titleFont = UIFont::boldSystemFontOfSize(17), messageFont = UIFont::systemFontOfSize(13);
  const std::string title = alert.title().value_or(""), message = alert.message().value_or("");
  const ModalLayout layout = alertLayout(alert, screen);
  const CGRect card = layout.card;
  const double w = card.size.width, titleH = layout.titleH, messageH = layout.messageH;
  fillWithColor(cr, UIColor::colorWithWhite_alpha(0.97, 1), card, 7);
  TextStyle style;
  style.alignment = NSTextAlignmentCenter;
  style.font = titleFont;
  double y = card.origin.y + pad;
  drawLabelText(cr, title, CGRectMake(card.origin.x + pad, y, w - 2 * pad, titleH + 1), style, UIColor::blackColor(),
                nullptr, CGSizeZero);
  y += titleH + (titleH > 0 && messageH > 0 ? 4 : 0);
  style.font = messageFont;
  drawLabelText(cr, message, CGRectMake(card.origin.x + pad, y, w - 2 * pad, messageH + 1), style,
                UIColor::blackColor(), nullptr, CGSizeZero);
  const auto blue = UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1);
  const bool sideBySide = layout.buttons.size() == 2;
  for (long i = 0; i < static_cast<long>(layout.buttons.size()); ++i) {
    const CGRect button = layout.buttons[static_cast<std::size_t>(i)];
    cairo_new_path(cr);
    cairo_rectangle(cr, button.origin.x, button.origin.y, button.size.width, 0.5);
    if (sideBySide && i == 1) cairo_rectangle(cr, button.origin.x, button.origin.y, 0.5, button.size.height);
    setColor(cr, *UIColor::colorWithWhite_alpha(0.8, 1));
    cairo_fill(cr);
    drawLine(cr, alert.buttonTitleAtIndex(i), button,
             i == alert.cancelButtonIndex() ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17),
             NSTextAlignmentCenter, blue);
  }
}

// A card at the bottom: the title, then one row per button.
// The title and the buttons in one card at the bottom of the screen; the
// cancel button in a card of its own under it, apart by the margin.
ModalLayout actionSheetLayout(const UIActionSheet& sheet, const CGRect& screen) {
  const double margin = 8, rowH = 44;
  const double w = screen.size.width - 2 * margin;
  const std::string title = sheet.title().value_or("");
  ModalLayout layout;
  layout.titleH = title.empty() ? 0 : textHeight(title, UIFont::systemFontOfSize(13), w - 32) + 24;
  const long count = sheet.numberOfButtons();
  const long cancel = sheet.cancelButtonIndex();
  const bool separateCancel = cancel >= 0 && cancel < count;
  const long others = separateCancel ? count - 1 : count;
  double bottom = CGRectGetMaxY(screen) - margin;
  if (separateCancel) {
    layout.cancelCard = CGRectMake(margin, bottom - rowH, w, rowH);
    bottom -= rowH + margin;
  }
  const double h = layout.titleH + double(others) * rowH;
  layout.card = CGRectMake(margin, bottom - h, w, h);
  long row = 0;
  for (long i = 0; i < count; ++i) {
    if (separateCancel && i == cancel) {
      layout.buttons.push_back(layout.cancelCard);
    } else {
      layout.buttons.push_back(
          CGRectMake(layout.card.origin.x, layout.card.origin.y + layout.titleH + double(row) * rowH, w, rowH));
      ++row;
    }
  }
  return layout;
}

void drawActionSheet(cairo_t* cr, const UIActionSheet& sheet, const CGRect& screen) {
  const std::string title = sheet.title().value_or("");
  const auto titleFont = UIFont::systemFontOfSize(13);
  const ModalLayout layout = actionSheetLayout(sheet, screen);
  const CGRect card = layout.card;
  const double w = card.size.width, titleH = layout.titleH;
  const auto cardColour = UIColor::colorWithWhite_alpha(0.97, 1);
  if (card.size.height > 0) fillWithColor(cr, cardColour, card, 7);
  if (layout.cancelCard.size.height > 0) fillWithColor(cr, cardColour, layout.cancelCard, 7);
  if (titleH > 0)
    drawLine(cr, title, CGRectMake(card.origin.x + 16, card.origin.y, w - 32, titleH), titleFont, NSTextAlignmentCenter,
             UIColor::grayColor());
  const auto blue = UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1);
  for (long i = 0; i < static_cast<long>(layout.buttons.size()); ++i) {
    const CGRect row = layout.buttons[static_cast<std::size_t>(i)];
    // A line above every row of the main card but its first (unless a title is above it).
    if (row.origin.y > card.origin.y + 0.5 && row.origin.y < CGRectGetMaxY(card)) {
      cairo_new_path(cr);
      cairo_rectangle(cr, row.origin.x, row.origin.y, w, 0.5);
      setColor(cr, *UIColor::colorWithWhite_alpha(0.8, 1));
      cairo_fill(cr);
    }
    drawLine(cr, sheet.buttonTitleAtIndex(i), row,
             i == sheet.cancelButtonIndex() ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20),
             NSTextAlignmentCenter, blue);
  }
}

// The status bar over the top of the screen of a launched application, unless
// hidden: the time and the battery, dark in the default style and white in
// the light one.
void drawStatusBar(cairo_t* cr, const CGRect& screen) {
  auto app = UIApplication::sharedApplication();
  if (!app->delegate() || app->isStatusBarHidden() || !mayShow(cr, CGRectMake(0, 0, screen.size.width, 20))) return;
  const auto ink =
      app->statusBarStyle() == UIStatusBarStyleLightContent ? UIColor::whiteColor() : UIColor::blackColor();
  const double W = screen.size.width;
  cairo_save(cr);
  drawLine(cr, "9:41", CGRectMake(0, 0, W, 20), UIFont::boldSystemFontOfSize(12), NSTextAlignmentCenter, ink);
  drawLine(cr, "兰维", CGRectMake(6, 0, 60, 20), UIFont::systemFontOfSize(12), NSTextAlignmentLeft, ink);
  setColor(cr, *ink);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, W - 32.5, 6.5, 22, 9);
  cairo_stroke(cr);
  cairo_rectangle(cr, W - 10, 9, 1.5, 4);
  cairo_rectangle(cr, W - 31, 8, 19, 6);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The on-screen keyboard while it shows: its keys as UIKeyboard lays them
// out, over the keyboard's frame.
void drawKeyboard(cairo_t* cr) {
  if (!UIKeyboard::isVisible()) return;
  const CGRect frame = UIKeyboard::frame();
  if (!mayShow(cr, frame)) return;
  cairo_save(cr);
  fillWithColor(cr, UIColor::colorWithRed_green_blue_alpha(209 / 255.0, 213 / 255.0, 219 / 255.0, 1), frame, 0);
  const auto keyColour = UIColor::whiteColor();
  const auto darkKey = UIColor::colorWithRed_green_blue_alpha(171 / 255.0, 178 / 255.0, 189 / 255.0, 1);
  const auto shadow = UIColor::colorWithRed_green_blue_alpha(136 / 255.0, 138 / 255.0, 142 / 255.0, 1);
  const auto ink = UIColor::blackColor();
  for (const auto& key : UIKeyboard::keys()) {
    using Kind = UIKeyboard::KeyKind;
    const bool character = key.kind == Kind::Character || key.kind == Kind::Space;
    // ⇧ shows white while the next letter is a capital.
    const bool lit = key.kind == Kind::Shift && UIKeyboard::isShifted();
    const CGRect f = key.frame;
    fillWithColor(cr, shadow, CGRectMake(f.origin.x, f.origin.y + 1, f.size.width, f.size.height), 5);
    fillWithColor(cr, character || lit ? keyColour : darkKey, f, 5);
    const double size = key.kind == Kind::Character ? 20 : (key.kind == Kind::Shift || key.kind == Kind::Delete) ? 18 : 15;
    drawLine(cr, key.label, f, UIFont::systemFontOfSize(size), NSTextAlignmentCenter, ink);
  }
  cairo_restore(cr);
}

void drawModalOverlays(cairo_t* cr, const CGRect& screen) {
  const auto alerts = UIAlertView::visibleAlerts();
  const auto sheets = UIActionSheet::visibleSheets();
  if (alerts.empty() && sheets.empty()) return;
  cairo_save(cr);
  setColor(cr, *UIColor::colorWithWhite_alpha(0, 0.4));
  cairo_paint(cr);
  for (const auto& sheet : sheets)
    if (sheet) drawActionSheet(cr, *sheet, screen);
  // The alert shown last is on top.
  for (const auto& alert : alerts)
    if (alert) drawAlert(cr, *alert, screen);
  cairo_restore(cr);
}

// Where a view and all it holds may draw, in its own coordinates (its
// bounds' size, the top left at 0, 0), as drawn at the current transform
// (`depth` 0: a turn running on it is in that transform already); nothing
// when that cannot be told without drawing: content or layers of its own
// that may reach beyond its bounds and are not clipped, a turn running
// within it.
std::optional<CGRect> viewReach(const UIView& view, int depth) {
  auto join = [](const CGRect& a, const CGRect& b) {
    const double left = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), top = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    return CGRectMake(left, top, std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)) - left,
                      std::max(CGRectGetMaxY(a), CGRectGetMaxY(b)) - top);
  };
  if (depth > kMaxDepth) return std::nullopt;
  const CGRect bounds = view.bounds();
  const CGRect local = CGRectMake(0, 0, bounds.size.width, bounds.size.height);
  const CALayer* layer = view.existingLayer().get();
  if (depth > 0 && layer && (layer->presentationScalarForKeyPath("transform.rotation.z") || layer->presentationTransform()))
    return std::nullopt;
  CGRect reach = local;
  if (layer && layer->shadowOpacity() > 0) reach = join(reach, shadowReach(*layer, local));
  if (view.clipsToBounds()) return reach;
  // Its colour, border and layer contents stay within its bounds; a picture
  // is where its content mode puts it; its subviews may reach further.
  if (view.hasCustomDrawing() || (layer && !layer->sublayers().empty())) return std::nullopt;
  if (const auto* imageView = dynamic_cast<const UIImageView*>(&view)) {
    if (const auto image = imageView->displayedImage())
      reach = join(reach, CGRectOffset(placeImage(image->size(), bounds, view.contentMode()), -bounds.origin.x,
                                       -bounds.origin.y));
  } else if (dynamic_cast<const UILabel*>(&view) || dynamic_cast<const UITextField*>(&view) ||
             dynamic_cast<const UITextView*>(&view) || dynamic_cast<const UISlider*>(&view) ||
             dynamic_cast<const UIActivityIndicatorView*>(&view) || dynamic_cast<const UIPageControl*>(&view)) {
    return std::nullopt;
  }
  for (const auto& sub : view.subviews()) {
    if (!sub || sub->isHidden() || sub->alpha() <= 0) continue;
    const auto inner = viewReach(*sub, depth + 1);
    if (!inner) return std::nullopt;
    // The subview's reach in this view's bounds coordinates, then in its own.
    const CGSize size = sub->bounds().size;
    const CGPoint centre = sub->center();
    const CGAffineTransform t = sub->transform();
    const CGPoint corners[4] = {{CGRectGetMinX(*inner), CGRectGetMinY(*inner)},
                                {CGRectGetMaxX(*inner), CGRectGetMinY(*inner)},
                                {CGRectGetMinX(*inner), CGRectGetMaxY(*inner)},
                                {CGRectGetMaxX(*inner), CGRectGetMaxY(*inner)}};
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
      const CGPoint turned =
          CGPointApplyAffineTransform({corners[i].x - size.width / 2, corners[i].y - size.height / 2}, t);
      const double x = centre.x + turned.x - bounds.origin.x, y = centre.y + turned.y - bounds.origin.y;
      left = i == 0 ? x : std::min(left, x);
      right = i == 0 ? x : std::max(right, x);
      top = i == 0 ? y : std::min(top, y);
      bottom = i == 0 ? y : std::max(bottom, y);
    }
    reach = join(reach, CGRectMake(left, top, right - left, bottom - top));
  }
  return reach;
}

}  // namespace

void ViewRenderer::drawLayer(CALayer& layer, cairo_t* cr) { drawLayerTree(layer, cr, 0); }

void ViewRenderer::drawView(UIView& view, cairo_t* cr) {
  if (view.isHidden() || view.alpha() <= 0 || viewDepth > kMaxDepth) return;
  const CGRect bounds = view.bounds();
  // A running animation of the transform shows in place of the view's own.
  const auto shownTransform = view.existingLayer() ? view.existingLayer()->presentationTransform() : std::nullopt;
  const CGAffineTransform t = shownTransform ? CATransform3DGetAffineTransform(*shownTransform) : view.transform();
  if (!invertible(t)) return;
  const CGPoint centre = view.center();
  ++viewDepth;
  cairo_save(cr);
  cairo_translate(cr, centre.x, centre.y);
  if (!CGAffineTransformIsIdentity(t)) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
  }
  if (const auto& animated = view.existingLayer()) {
    // A running rotation is drawn at its value of this moment.
    if (auto angle = animated->presentationScalarForKeyPath("transform.rotation.z")) {
      // Turning, wherever it stands, it keeps within the circle through its corners.
      if (animated->isTimeRunning()) {
        const double radius = std::hypot(bounds.size.width, bounds.size.height) / 2;
        noteMoving(cr, CGRectMake(-radius, -radius, 2 * radius, 2 * radius));
      }
      cairo_rotate(cr, *angle);
    }
    if (shownTransform && animated->isTimeRunning())
      noteMoving(cr, CGRectMake(-bounds.size.width / 2, -bounds.size.height / 2, bounds.size.width, bounds.size.height));
  }
  cairo_translate(cr, -bounds.size.width / 2, -bounds.size.height / 2);
  const double alpha = std::clamp(view.alpha(), 0.0, 1.0);
  const CALayer* layer = view.existingLayer().get();
  // A plain view holding nothing draws only its colour: filled at its alpha,
  // without a group of its own.
  const auto& background = view.backgroundColor();
  const bool onlyColour = alpha < 1 && typeid(view) == typeid(UIView) && view.subviews().empty() &&
                          (!background || !background->patternImage()) &&
                          (!layer || (layer->sublayers().empty() && !layer->contents() && layer->borderWidth() <= 0 &&
                                      layer->shadowOpacity() <= 0));
  if (onlyColour) {
    const CGRect local = CGRectMake(0, 0, bounds.size.width, bounds.size.height);
    if (background && mayShow(cr, local))
      fillWithColor(cr, background->colorWithAlphaComponent(background->alpha() * alpha), local,
                    layer ? layer->cornerRadius() : 0);
    cairo_restore(cr);
    --viewDepth;
    return;
  }
  if (alpha < 1) {
    // The group is a picture as large as the clip: kept to where the view
    // can draw (a pixel more for smoothed edges), not the whole surface.
    if (const auto reach = viewReach(view, 0)) {
      const CGRect device = deviceBounds(cr, CGRectInset(*reach, -1, -1));
      const double left = std::floor(CGRectGetMinX(device)) - 1, top = std::floor(CGRectGetMinY(device)) - 1;
      cairo_matrix_t userSpace;
      cairo_get_matrix(cr, &userSpace);
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, left, top, std::ceil(CGRectGetMaxX(device)) + 1 - left,
                      std::ceil(CGRectGetMaxY(device)) + 1 - top);
      cairo_clip(cr);
      cairo_set_matrix(cr, &userSpace);
    }
    cairo_push_group(cr);
  }

  const CGRect local = CGRectMake(0, 0, bounds.size.width, bounds.size.height);
  const double radius = layer ? layer->cornerRadius() : 0;
  const auto* label = dynamic_cast<const UILabel*>(&view);
  if (layer && !(label && labelLayerShadowFollowsText(*label)) && mayShow(cr, shadowReach(*layer, local)))
    drawShadow(cr, *layer, local, radius);
  // Its colour, contents and border stay within its bounds.
  const bool shows = mayShow(cr, local);
  if (shows) fillWithColor(cr, view.backgroundColor(), local, radius);

  cairo_save(cr);
  if (view.clipsToBounds()) {
    roundedRectPath(cr, local, radius);
    cairo_clip(cr);
  }
  if (layer && shows) drawContents(cr, *layer, local);
  // Content, standalone layers and subviews live in bounds coordinates.
  cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
  drawOwnContent(view, cr);
  drawSublayers(layer, cr, 0);
  // A subview may leave its superview while an earlier one draws (a custom
  // drawRect); keep the list and the views alive for the pass.
  const std::vector<std::shared_ptr<UIView>> subviews = view.subviews();
  for (const auto& sub : subviews)
    if (sub) drawView(*sub, cr);
  drawOverContent(view, cr);
  cairo_restore(cr);
  if (layer && shows) drawBorder(cr, *layer, local, radius);

  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
  --viewDepth;
}

std::shared_ptr<UIImage> ViewRenderer::renderView(const std::shared_ptr<UIView>& view, const Options& options) {
  if (!view) return nullptr;
  UIView::layoutAllPendingViews();
  NoCullingScope wholeView;
  const CGRect bounds = view->bounds();
  const double scale = options.scale > 0 ? options.scale : 1.0;
  const double w = std::ceil(bounds.size.width * scale - 1e-6), h = std::ceil(bounds.size.height * scale - 1e-6);
  if (!(w >= 1 && h >= 1) || w > 16384 || h > 16384) return nullptr;
  // cairo draws straight into the pixels the image will own.
  const int pw = int(w), ph = int(h);
  std::vector<uint32_t> pixels(size_t(pw) * size_t(ph), 0);
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                              CAIRO_FORMAT_ARGB32, pw, ph, pw * 4));
  CairoContextPtr cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  if (options.background) {
    setColor(cr.get(), *options.background);
    cairo_paint(cr.get());
  }
  // The view at the top left, whatever its frame in its superview.
  const CGAffineTransform saved = view->transform();
  cairo_translate(cr.get(), bounds.size.width / 2 - view->center().x, bounds.size.height / 2 - view->center().y);
  if (!CGAffineTransformIsIdentity(saved)) {
    // The view itself is drawn untransformed so its bounds fill the picture.
    cairo_save(cr.get());
    cairo_matrix_t inverse;
    cairo_matrix_init(&inverse, saved.a, saved.b, saved.c, saved.d, saved.tx, saved.ty);
    if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
      cairo_translate(cr.get(), view->center().x, view->center().y);
      cairo_transform(cr.get(), &inverse);
      cairo_translate(cr.get(), -view->center().x, -view->center().y);
    }
    drawView(*view, cr.get());
    cairo_restore(cr.get());
  } else {
    drawView(*view, cr.get());
  }
  // Alerts and action sheets stand over the window that is drawn.
  if (dynamic_cast<UIWindow*>(view.get())) {
    cairo_identity_matrix(cr.get());
    cairo_scale(cr.get(), scale, scale);
    drawModalOverlays(cr.get(), CGRectMake(0, 0, bounds.size.width, bounds.size.height));
  }
  cairo_surface_flush(surface.get());
  cr.reset();
  surface.reset();
  return std::make_shared<UIImage>(pw, ph, std::move(pixels), scale);
}

void ViewRenderer::drawScreen(const std::vector<std::shared_ptr<UIWindow>>& windows, const CGRect& screen,
                              cairo_t* cr) {
  UIView::layoutAllPendingViews();
  drawingMoves = false;
  drawingMovingRects.clear();
  CullingScope culling(cr);
  std::vector<std::shared_ptr<UIWindow>> ordered;
  for (const auto& window : windows)
    if (window) ordered.push_back(window);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  for (const auto& window : ordered) drawView(*window, cr);
  drawStatusBar(cr, screen);
  drawKeyboard(cr);
  drawModalOverlays(cr, CGRectMake(0, 0, screen.size.width, screen.size.height));
}

bool ViewRenderer::lastScreenMoves() { return drawingMoves; }

std::vector<CGRect> ViewRenderer::lastScreenMovingRects() {
  return drawingMoves ? drawingMovingRects : std::vector<CGRect>{};
}

ViewRenderer::ModalButton ViewRenderer::modalButtonAtPoint(const CGPoint& point, const CGRect& screen) {
  ModalButton found;
  const CGRect area = CGRectMake(0, 0, screen.size.width, screen.size.height);
  // Only the frontmost card takes touches: the alert shown last, else the last action sheet.
  auto pick = [&](const ModalLayout& layout) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
      if (CGRectContainsPoint(layout.buttons[i], point)) found.index = static_cast<long>(i);
    }
  };
  const auto alerts = UIAlertView::visibleAlerts();
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    if (!*it) continue;
    found.alert = *it;
    pick(alertLayout(**it, area));
    return found;
  }
  const auto sheets = UIActionSheet::visibleSheets();
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    if (!*it) continue;
    found.sheet = *it;
    pick(actionSheetLayout(**it, area));
    return found;
  }
  return found;
}

std::shared_ptr<UIImage> ViewRenderer::renderScreen(const std::vector<std::shared_ptr<UIWindow>>& windows,
                                                    const CGRect& screen, const Options& options) {
  UIView::layoutAllPendingViews();
  const double scale = options.scale > 0 ? options.scale : 1.0;
  const double w = std::ceil(screen.size.width * scale - 1e-6), h = std::ceil(screen.size.height * scale - 1e-6);
  if (!(w >= 1 && h >= 1) || w > 16384 || h > 16384) return nullptr;
  const int pw = int(w), ph = int(h);
  std::vector<uint32_t> pixels(size_t(pw) * size_t(ph), 0);
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                              CAIRO_FORMAT_ARGB32, pw, ph, pw * 4));
  CairoContextPtr cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  if (options.background) {
    setColor(cr.get(), *options.background);
    cairo_paint(cr.get());
  }
  drawScreen(windows, screen, cr.get());
  cairo_surface_flush(surface.get());
  cr.reset();
  surface.reset();
  return std::make_shared<UIImage>(pw, ph, std::move(pixels), scale);
}

bool ViewRenderer::writeScreenPNG(const std::vector<std::shared_ptr<UIWindow>>& windows, const CGRect& screen,
                                  const std::string& path, const Options& options) {
  auto image = renderScreen(windows, screen, options);
  if (!image) return false;
  const std::string png = UIImagePNGRepresentation(image);
  return !png.empty() && FileUtil::writeFileAtomically(path, png);
}

std::shared_ptr<UIImage> ViewRenderer::renderView(const std::shared_ptr<UIView>& view) {
  return renderView(view, Options{});
}

bool ViewRenderer::writePNG(const std::shared_ptr<UIView>& view, const std::string& path, const Options& options) {
  auto image = renderView(view, options);
  if (!image) return false;
  const std::string png = UIImagePNGRepresentation(image);
  return !png.empty() && FileUtil::writeFileAtomically(path, png);
}

bool ViewRenderer::writePNG(const std::shared_ptr<UIView>& view, const std::string& path) {
  return writePNG(view, path, Options{});
}
