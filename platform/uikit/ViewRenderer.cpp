#include "uikit/ViewRenderer.h"

#include <algorithm>
#include <cmath>

#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/CairoHandles.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/CAShapeLayer.h"
#include "graphics/UIFont.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

namespace {

// Beyond this many nested views something is wrong; the rest is not drawn.
constexpr int kMaxDepth = 200;

bool invertible(const CGAffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  return det != 0 && std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty);
}

void roundedRectPath(cairo_t* cr, const CGRect& r, double radius) {
  cairo_new_path(cr);
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  const double rad = std::clamp(radius, 0.0, std::min(w, h) / 2);
  if (rad <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - rad, y + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
  cairo_arc(cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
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
      case UIBezierPath::ElementType::MoveTo: cairo_move_to(cr, e.p1.x, e.p1.y); break;
      case UIBezierPath::ElementType::LineTo:
        if (cairo_has_current_point(cr))
          cairo_line_to(cr, e.p1.x, e.p1.y);
        else
          cairo_move_to(cr, e.p1.x, e.p1.y);
        break;
      case UIBezierPath::ElementType::QuadCurveTo: {
        double x0 = e.c1.x, y0 = e.c1.y;
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        else cairo_move_to(cr, x0, y0);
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

// A soft shadow: the shape in the shadow colour, widened in steps that fade
// towards the blur radius.
void drawShadow(cairo_t* cr, const CALayer& layer, const CGRect& rect, double radius) {
  const double opacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0);
  if (opacity <= 0) return;
  const auto color = layer.shadowColor() ? layer.shadowColor() : UIColor::blackColor();
  const double blur = std::max(0.0, layer.shadowRadius());
  const int steps = blur > 0 ? 4 : 1;
  cairo_save(cr);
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
  CGContext context(cr);
  context.drawUIImage(*layer.contents(), rect);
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
    case UIViewContentModeCenter: return CGRectMake(midX, midY, sw, sh);
    case UIViewContentModeTop: return CGRectMake(midX, top, sw, sh);
    case UIViewContentModeBottom: return CGRectMake(midX, bottom, sw, sh);
    case UIViewContentModeLeft: return CGRectMake(left, midY, sw, sh);
    case UIViewContentModeRight: return CGRectMake(right, midY, sw, sh);
    case UIViewContentModeTopLeft: return CGRectMake(left, top, sw, sh);
    case UIViewContentModeTopRight: return CGRectMake(right, top, sw, sh);
    case UIViewContentModeBottomLeft: return CGRectMake(left, bottom, sw, sh);
    case UIViewContentModeBottomRight: return CGRectMake(right, bottom, sw, sh);
    default: return bounds;  // scale to fill, redraw
  }
}

void drawImageView(const UIImageView& view, cairo_t* cr) {
  const auto image = view.displayedImage();
  if (!image) return;
  const CGRect rect = placeImage(image->size(), view.bounds(), view.contentMode());
  CGContext context(cr);
  context.drawUIImage(*image, rect, 1.0, view.tintColor());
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
  const CGRect rect = label.textRectForBounds_limitedToNumberOfLines(label.bounds(), label.numberOfLines());
  drawLabelText(cr, label.text(), rect, style, color ? color : UIColor::blackColor(), label.shadowColor(),
                label.shadowOffset());
}

void drawOwnContent(UIView& view, cairo_t* cr) {
  if (auto* imageView = dynamic_cast<UIImageView*>(&view)) drawImageView(*imageView, cr);
  else if (auto* label = dynamic_cast<UILabel*>(&view)) drawLabel(*label, cr);
  drawCustom(view, cr);
}

}  // namespace

void ViewRenderer::drawLayer(CALayer& layer, cairo_t* cr) { drawLayerTree(layer, cr, 0); }

void ViewRenderer::drawView(UIView& view, cairo_t* cr) {
  if (view.isHidden() || view.alpha() <= 0 || viewDepth > kMaxDepth) return;
  const CGRect bounds = view.bounds();
  const CGAffineTransform t = view.transform();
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
  cairo_translate(cr, -bounds.size.width / 2, -bounds.size.height / 2);
  const double alpha = std::clamp(view.alpha(), 0.0, 1.0);
  if (alpha < 1) cairo_push_group(cr);

  const CALayer* layer = view.existingLayer().get();
  const CGRect local = CGRectMake(0, 0, bounds.size.width, bounds.size.height);
  const double radius = layer ? layer->cornerRadius() : 0;
  if (layer) drawShadow(cr, *layer, local, radius);
  fillWithColor(cr, view.backgroundColor(), local, radius);

  cairo_save(cr);
  if (view.clipsToBounds()) {
    roundedRectPath(cr, local, radius);
    cairo_clip(cr);
  }
  if (layer) drawContents(cr, *layer, local);
  // Content, standalone layers and subviews live in bounds coordinates.
  cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
  drawOwnContent(view, cr);
  drawSublayers(layer, cr, 0);
  // A subview may leave its superview while an earlier one draws (a custom
  // drawRect); keep the list and the views alive for the pass.
  const std::vector<std::shared_ptr<UIView>> subviews = view.subviews();
  for (const auto& sub : subviews)
    if (sub) drawView(*sub, cr);
  cairo_restore(cr);
  if (layer) drawBorder(cr, *layer, local, radius);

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
  const CGRect bounds = view->bounds();
  const double scale = options.scale > 0 ? options.scale : 1.0;
  const double w = std::ceil(bounds.size.width * scale - 1e-6), h = std::ceil(bounds.size.height * scale - 1e-6);
  if (!(w >= 1 && h >= 1) || w > 16384 || h > 16384) return nullptr;
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h)));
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
  cairo_surface_flush(surface.get());
  return UIImageFromCairoSurface(surface.get(), scale);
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
