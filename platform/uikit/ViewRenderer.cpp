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
#include "uikit/AlertSheetRenderer.h"
#include "uikit/CALayer.h"
#include "uikit/CAShapeLayer.h"
#include "uikit/KeyboardRenderer.h"
#include "uikit/StatusBarRenderer.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewDrawing.h"

namespace {

// Beyond this many nested views something is wrong; the rest is not drawn.
constexpr int kMaxDepth = 200;

bool invertible(const CGAffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  return det != 0 && std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty);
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

// Where a layer's shadow of its rectangle (or shadow path) can reach.
CGRect shadowReach(const CALayer& layer, const CGRect& rect) {
  const CGRect shape = layer.shadowPath() ? layer.shadowPath()->bounds() : rect;
  const double blur = std::max(0.0, layer.shadowRadius());
  return CGRectInset(CGRectOffset(shape, layer.shadowOffset().width, layer.shadowOffset().height), -blur, -blur);
}

// A soft shadow: the shape in the shadow colour, widened in steps that fade
// towards the blur radius.
void drawShadow(const ViewDrawing& drawing, const CALayer& layer, const CGRect& rect, double radius) {
  cairo_t* cr = drawing.cr();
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
  const CGRect reach = drawing.deviceBounds(CGRectInset(shadowReach(layer, rect), -2, -2));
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
      drawing.roundedRectPath(rect, radius);
    drawing.setColor(*color, 1.0 / steps);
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

void drawBorder(const ViewDrawing& drawing, const CALayer& layer, const CGRect& rect, double radius) {
  const double width = layer.borderWidth();
  if (width <= 0) return;
  const auto color = layer.borderColor() ? layer.borderColor() : UIColor::blackColor();
  cairo_t* cr = drawing.cr();
  cairo_save(cr);
  drawing.roundedRectPath(CGRectInset(rect, width / 2, width / 2), std::max(0.0, radius - width / 2));
  drawing.setColor(*color);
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
void strokeShape(const ViewDrawing& drawing, const CAShapeLayer& shape) {
  cairo_t* cr = drawing.cr();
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
  drawing.setColor(*shape.strokeColor());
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

  const ViewDrawing drawing(cr);
  const CGRect local = CGRectMake(0, 0, frame.size.width, frame.size.height);
  const double radius = layer.cornerRadius();
  drawShadow(drawing, layer, local, radius);
  drawing.fill(layer.backgroundColor(), local, radius);
  cairo_save(cr);
  if (layer.masksToBounds()) {
    drawing.roundedRectPath(local, radius);
    cairo_clip(cr);
  }
  drawContents(cr, layer, local);
  if (auto* shape = dynamic_cast<CAShapeLayer*>(&layer); shape && shape->path()) {
    addBezierPath(cr, *shape->path());
    if (shape->fillColor() && shape->fillColor()->alpha() > 0) {
      drawing.setColor(*shape->fillColor());
      cairo_fill_preserve(cr);
    }
    strokeShape(drawing, *shape);
    cairo_new_path(cr);
  }
  drawSublayers(&layer, cr, depth);
  cairo_restore(cr);
  drawBorder(drawing, layer, local, radius);

  if (opacity < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

thread_local int viewDepth = 0;

// The custom drawing of a view (drawRect) with the context current.
void drawCustom(UIView& view, cairo_t* cr) {
  if (!view.hasCustomDrawing()) return;
  cairo_save(cr);
  auto context = std::make_shared<CGContext>(cr);
  UIGraphicsPushContext(context);
  view.drawRect(view.bounds());
  UIGraphicsPopContext();
  cairo_restore(cr);
}

// Where a view and all it holds may draw, in its own coordinates (its
// bounds' size, the top left at 0, 0), as drawn at the current transform
// (`depth` 0: a turn running on it is in that transform already); nothing
// when that cannot be told without drawing: content or layers of its own
// that may reach beyond its bounds and are not clipped, a turn running
// within it.
std::optional<CGRect> viewReach(const UIView& view, int depth) {
  const auto join = ViewDrawing::unionOf;
  if (depth > kMaxDepth) return std::nullopt;
  const CGRect bounds = view.bounds();
  const CGRect local = CGRectMake(0, 0, bounds.size.width, bounds.size.height);
  const CALayer* layer = view.existingLayer().get();
  if (depth > 0 && layer && (layer->presentationScalarForKeyPath("transform.rotation.z") || layer->presentationTransform()))
    return std::nullopt;
  CGRect reach = local;
  if (layer && layer->shadowOpacity() > 0) reach = join(reach, shadowReach(*layer, local));
  if (view.clipsToBounds()) return reach;
  // Its colour, border and layer contents stay within its bounds; what it
  // draws of its own is where it says; its subviews may reach further.
  if (view.hasCustomDrawing() || (layer && !layer->sublayers().empty())) return std::nullopt;
  if (const auto own = view.drawingReach(reach))
    reach = *own;
  else
    return std::nullopt;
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

// Where a view turning about its centre can draw, whatever its angle: the
// circle through its corners; one that clips to its rounded bounds and casts
// no shadow keeps within the circle through the ends of its rounded corners
// (a round disc: its own bounds).
CGRect turningReach(const UIView& view, const CALayer& layer) {
  const CGSize size = view.bounds().size;
  double radius = std::hypot(size.width, size.height) / 2;
  if (view.clipsToBounds() && layer.shadowOpacity() <= 0) {
    const double corner = std::clamp(layer.cornerRadius(), 0.0, std::min(size.width, size.height) / 2);
    radius = std::hypot(size.width / 2 - corner, size.height / 2 - corner) + corner;
  }
  return CGRectMake(-radius, -radius, 2 * radius, 2 * radius);
}

}  // namespace

void ViewRenderer::drawView(UIView& view, cairo_t* cr) {
  if (view.isHidden() || view.alpha() <= 0 || viewDepth > kMaxDepth) return;
  const CGRect bounds = view.bounds();
  // A running animation of the transform shows in place of the view's own.
  const auto shownTransform = view.existingLayer() ? view.existingLayer()->presentationTransform() : std::nullopt;
  const CGAffineTransform t = shownTransform ? CATransform3DGetAffineTransform(*shownTransform) : view.transform();
  if (!invertible(t)) return;
  const CGPoint centre = view.center();
  ViewDrawing drawing(cr);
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
      if (animated->isTimeRunning()) drawing.noteMoving(turningReach(view, *animated));
      cairo_rotate(cr, *angle);
    }
    if (shownTransform && animated->isTimeRunning())
      drawing.noteMoving(CGRectMake(-bounds.size.width / 2, -bounds.size.height / 2, bounds.size.width, bounds.size.height));
  }
  cairo_translate(cr, -bounds.size.width / 2, -bounds.size.height / 2);
  // Wholly outside the part of the surface drawn again, the view and all it
  // holds are left out. A subtree holding anything that moves by itself has
  // no reach told, so it is walked as ever and what moves is still noted.
  if (drawing.culls()) {
    if (const auto reach = viewReach(view, 0); reach && !drawing.mayShow(*reach)) {
      cairo_restore(cr);
      --viewDepth;
      return;
    }
  }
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
    if (background && drawing.mayShow(local))
      drawing.fill(background->colorWithAlphaComponent(background->alpha() * alpha), local,
                   layer ? layer->cornerRadius() : 0);
    cairo_restore(cr);
    --viewDepth;
    return;
  }
  if (alpha < 1) {
    // The group is a picture as large as the clip: kept to where the view
    // can draw (a pixel more for smoothed edges), not the whole surface.
    if (const auto reach = viewReach(view, 0)) {
      const CGRect device = drawing.deviceBounds(CGRectInset(*reach, -1, -1));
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
  if (layer && !view.drawsLayerShadow() && drawing.mayShow(shadowReach(*layer, local)))
    drawShadow(drawing, *layer, local, radius);
  // Its colour, contents and border stay within its bounds.
  const bool shows = drawing.mayShow(local);
  if (shows) drawing.fill(view.backgroundColor(), local, radius);

  cairo_save(cr);
  if (view.clipsToBounds()) {
    drawing.roundedRectPath(local, radius);
    cairo_clip(cr);
  }
  if (layer && shows) drawContents(cr, *layer, local);
  // Content, standalone layers and subviews live in bounds coordinates.
  cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
  view.draw(drawing);
  drawCustom(view, cr);
  drawSublayers(layer, cr, 0);
  // A subview may leave its superview while an earlier one draws (a custom
  // drawRect); keep the list and the views alive for the pass.
  const std::vector<std::shared_ptr<UIView>> subviews = view.subviews();
  for (const auto& sub : subviews)
    if (sub) drawView(*sub, cr);
  view.drawOverSubviews(drawing);
  cairo_restore(cr);
  if (layer && shows) drawBorder(drawing, *layer, local, radius);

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
  ViewDrawing::NoCullingScope wholeView;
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
    ViewDrawing(cr.get()).setColor(*options.background);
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
    ViewDrawing drawing(cr.get());
    AlertSheetRenderer::draw(drawing, CGRectMake(0, 0, bounds.size.width, bounds.size.height));
  }
  cairo_surface_flush(surface.get());
  cr.reset();
  surface.reset();
  return std::make_shared<UIImage>(pw, ph, std::move(pixels), scale);
}

namespace {
// Whether a screen of the window (its root's view or one presented over it)
// has been lifted past the top of the screen, as the keyboard manager lifts
// one over the keyboard.
bool windowHasScreenLiftedPastTheTop(const UIWindow& window) {
  if (window.isHidden()) return false;
  for (auto controller = window.rootViewController(); controller; controller = controller->presentedViewController()) {
    auto view = controller->viewIfLoaded();
    if (!view || view->isHidden() || !CGAffineTransformIsIdentity(view->transform())) continue;
    const CGRect shown = view->convertRect_toView(view->bounds(), nullptr);
    if (shown.origin.y < 0 && CGRectGetMaxY(shown) > 0) return true;
  }
  return false;
}
}  // namespace

void ViewRenderer::drawScreen(const std::vector<std::shared_ptr<UIWindow>>& windows, const CGRect& screen,
                              cairo_t* cr) {
  UIView::layoutAllPendingViews();
  ViewDrawing::forgetMoving();
  ViewDrawing::CullingScope culling(cr);
  std::vector<std::shared_ptr<UIWindow>> ordered;
  for (const auto& window : windows)
    if (window) ordered.push_back(window);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  for (const auto& window : ordered) drawView(*window, cr);
  // The platform's own drawing over the windows.
  ViewDrawing drawing(cr);
  const bool lifted = std::any_of(ordered.begin(), ordered.end(),
                                  [](const auto& window) { return windowHasScreenLiftedPastTheTop(*window); });
  StatusBarRenderer::draw(drawing, screen, lifted);
  KeyboardRenderer::draw(drawing);
  AlertSheetRenderer::draw(drawing, CGRectMake(0, 0, screen.size.width, screen.size.height));
}

bool ViewRenderer::lastScreenMoves() { return ViewDrawing::moved(); }

std::vector<CGRect> ViewRenderer::lastScreenMovingRects() {
  return ViewDrawing::moved() ? ViewDrawing::movingRects() : std::vector<CGRect>{};
}

ViewRenderer::ModalButton ViewRenderer::modalButtonAtPoint(const CGPoint& point, const CGRect& screen) {
  return AlertSheetRenderer::buttonAtPoint(point, screen);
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
    ViewDrawing(cr.get()).setColor(*options.background);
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
