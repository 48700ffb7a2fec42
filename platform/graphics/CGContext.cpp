/*
 * Draws with cairo behind a Core Graphics style API: a CGContext wraps a cairo context, either its
 * own over a pixel buffer it holds or a borrowed one, and keeps fill, stroke, line width and alpha
 * in its own state stack beside cairo's. Path calls build cairo's path; fillPath and strokePath
 * set the source only when painting, through a group when alpha is below one. Images are drawn
 * upright by their orientation, with a reduced copy for turned, shrunk pictures and a kept copy
 * for repeated straight, shrunk draws. A per-thread stack holds the current context for the
 * UIGraphics functions, so Begin/End and Push/Pop must pair.
 */
#include "graphics/CGContext.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "graphics/PangoText.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"

// Corners are arcs taken clockwise in cairo's sense from the top right; the radius is clamped to
// half the shorter side so opposite arcs at most meet. Example: 100 × 40 with radius 30 uses 20.
void addRoundedRectPath(cairo_t* cr, CGRect r, double radius) {
  const double x = CGRectGetMinX(r), y = CGRectGetMinY(r), w = CGRectGetWidth(r), h = CGRectGetHeight(r);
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

// --- CGGradient ---

CGGradient::CGGradient(std::vector<Stop> stops) : stops_(std::move(stops)) {}

std::shared_ptr<CGGradient> CGGradient::gradientWithColors_locations(
    const std::vector<std::shared_ptr<UIColor>>& colors, const std::vector<double>& locations) {
  // Given locations must pair with colors one to one; without them stops spread evenly, so three
  // colors sit at 0, 0.5 and 1.
  if (colors.empty() || (!locations.empty() && locations.size() != colors.size())) return nullptr;
  std::vector<Stop> stops;
  for (size_t i = 0; i < colors.size(); ++i) {
    const auto& c = colors[i];
    // A null color fails the whole gradient rather than leaving a gap in it.
    if (!c) return nullptr;
    const double location =
        locations.empty() ? (colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1)) : locations[i];
    stops.push_back({location, c->red(), c->green(), c->blue(), c->alpha()});
  }
  return std::make_shared<CGGradient>(std::move(stops));
}

std::shared_ptr<CGGradient> CGGradient::gradientWithColorComponents_locations_count(const double* components,
                                                                                    const double* locations,
                                                                                    size_t count) {
  // components holds four values per stop, red, green, blue and alpha, so it needs 4 × count
  // entries; locations, when not null, needs count.
  if (!components || count == 0) return nullptr;
  std::vector<Stop> stops;
  for (size_t i = 0; i < count; ++i) {
    const double location = locations ? locations[i] : (count == 1 ? 0.0 : double(i) / double(count - 1));
    const double* c = components + 4 * i;
    stops.push_back({location, c[0], c[1], c[2], c[3]});
  }
  return std::make_shared<CGGradient>(std::move(stops));
}

// --- CGContext ---

CGContext::CGContext(int pixelWidth, int pixelHeight, double scale, bool flipped)
    : pixels_(size_t(std::max(0, pixelWidth)) * size_t(std::max(0, pixelHeight)), 0),
      surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                                   CAIRO_FORMAT_ARGB32, std::max(0, pixelWidth),
                                                   std::max(0, pixelHeight), std::max(0, pixelWidth) * 4)),
      cr_(cairo_create(surface_.get())),
      ownsContext_(true),
      pixelWidth_(std::max(0, pixelWidth)),
      pixelHeight_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1.0) {
  // A flipped context uses cairo's y-down space scaled to pixels; otherwise y is mirrored so it
  // grows upward: at scale 1 and height 100, the point (0, 0) lands on pixel row 100.
  if (flipped) {
    cairo_scale(cr_, scale_, scale_);
  } else {
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale_, 0, 0, -scale_, 0, pixelHeight_);
    cairo_set_matrix(cr_, &m);
  }
}

// Only the owning constructor sets ownsContext_; this one takes a pixel size only from an image
// surface target and keeps no surface or pixels of its own.
CGContext::CGContext(cairo_t* borrowed) : cr_(borrowed) {
  if (cairo_surface_t* target = cairo_get_target(cr_); cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    pixelWidth_ = cairo_image_surface_get_width(target);
    pixelHeight_ = cairo_image_surface_get_height(target);
  }
}

// The cairo context holds a reference to its target surface, so it is released before the surface.
CGContext::~CGContext() {
  if (ownsContext_) cairo_destroy(cr_);
  surface_.reset();  // before the pixels it draws into
}

// Fractional sizes are floored; below one pixel, NaN (caught by the negated test) or above 32768
// per side gives null. The context is unflipped at scale 1.
std::shared_ptr<CGContext> CGContext::bitmapContextWithSize(CGSize size) {
  const double w = std::floor(size.width), h = std::floor(size.height);
  if (!(w >= 1 && h >= 1) || w > 32768 || h > 32768) return nullptr;
  return std::make_shared<CGContext>(int(w), int(h), 1.0, false);
}

// Pushes this object's paint state and cairo's state together so the two stacks stay level;
// restoreGState pops both.
void CGContext::saveGState() {
  saved_.push_back(state_);
  cairo_save(cr_);
}

void CGContext::restoreGState() {
  // An unbalanced restore is ignored, so cairo's stack is never popped past what this object
  // pushed.
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  cairo_restore(cr_);
}

void CGContext::translateCTM(double tx, double ty) { cairo_translate(cr_, tx, ty); }

// A transform that cannot be inverted would put cairo in a lasting error
// state; such a transform draws nothing on the platform either, so it is skipped.
void CGContext::scaleCTM(double sx, double sy) {
  if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
  cairo_scale(cr_, sx, sy);
}

void CGContext::concatCTM(const CGAffineTransform& t) {
  // A zero determinant means the transform has no inverse, the same lasting-error case as a zero
  // scale.
  const double det = t.a * t.d - t.b * t.c;
  if (det == 0 || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

// Colors, width and alpha change only this object's state; cairo sees them when fillPath,
// strokePath or a draw call paints.
void CGContext::setFillColorWithColor(const std::shared_ptr<UIColor>& color) { state_.fill = color; }
void CGContext::setStrokeColorWithColor(const std::shared_ptr<UIColor>& color) { state_.stroke = color; }
// Negative widths become 0, and alpha is held within 0 to 1.
void CGContext::setLineWidth(double width) { state_.lineWidth = std::max(0.0, width); }
void CGContext::setAlpha(double alpha) { state_.alpha = std::clamp(alpha, 0.0, 1.0); }

// A null color paints opaque black. A pattern-image color tiles its image with a repeat extend,
// the pattern matrix scaled by the image's scale so a 2× image tiles at its point size.
void CGContext::setSource(const std::shared_ptr<UIColor>& color) {
  if (!color) {
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    return;
  }
  if (const auto& image = color->patternImage()) {
    CairoSurfacePtr surface = CairoSurfaceForImage(*image);
    CairoPatternPtr pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, image->scale(), image->scale());
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_set_source(cr_, pattern.get());
    return;
  }
  cairo_set_source_rgba(cr_, color->red(), color->green(), color->blue(), color->alpha());
}

template <class Paint>
void CGContext::withAlpha(Paint paint) {
  // At full alpha the paint goes straight to the target; below it, the paint is drawn into a group
  // that is then composited once with state_.alpha, so the whole result fades evenly.
  if (state_.alpha >= 1.0) {
    paint();
  } else {
    cairo_push_group(cr_);
    paint();
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, state_.alpha);
  }
  // Never leave a source that refers to someone else's pixels.
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
}

void CGContext::beginPath() { cairo_new_path(cr_); }
void CGContext::moveToPoint(double x, double y) { cairo_move_to(cr_, x, y); }
void CGContext::addLineToPoint(double x, double y) {
  // Without a current point cairo_line_to would act as a move; the segment is skipped instead.
  if (cairo_has_current_point(cr_)) cairo_line_to(cr_, x, y);
}
void CGContext::addRect(CGRect r) { cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height); }

void CGContext::addEllipseInRect(CGRect r) {
  // A zero side adds nothing, since scaling by zero would make the matrix non-invertible. The unit
  // circle is drawn under a scale to the half sizes; the restore undoes only the transform, and
  // the path, held in device space, stays.
  if (r.size.width == 0 || r.size.height == 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, CGRectGetMidX(r), CGRectGetMidY(r));
  cairo_scale(cr_, r.size.width / 2, r.size.height / 2);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void CGContext::closePath() {
  if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
}

void CGContext::fillPath() {
  withAlpha([&] {
    setSource(state_.fill);
    // Nonzero winding; cairo_fill consumes the path, so the next shape starts empty.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  });
}

void CGContext::strokePath() {
  withAlpha([&] {
    setSource(state_.stroke);
    // cairo reads the width in user space when stroking, so it scales with the current transform.
    cairo_set_line_width(cr_, state_.lineWidth);
    cairo_stroke(cr_);
  });
}

void CGContext::fillRect(CGRect r) {
  // Clears any pending path so it is not filled along with the rectangle.
  cairo_new_path(cr_);
  addRect(r);
  fillPath();
}

void CGContext::fillEllipseInRect(CGRect r) {
  cairo_new_path(cr_);
  addEllipseInRect(r);
  fillPath();
}

void CGContext::strokeEllipseInRect(CGRect r) {
  cairo_new_path(cr_);
  addEllipseInRect(r);
  strokePath();
}

// Row 0 of the image lands at origin.y + height and rows run toward origin.y, which shows it
// upright in an unflipped, y-up context. The pad extend keeps edge pixels from fading into
// transparency where the filter samples past the border.
void CGContext::drawImage(CGRect rect, const std::shared_ptr<UIImage>& image) {
  if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
  if (rect.size.width == 0 || rect.size.height == 0) return;
  const double W = image->pixelWidth(), H = image->pixelHeight();
  CairoSurfacePtr surface = CairoSurfaceForImage(*image);
  cairo_save(cr_);
  cairo_translate(cr_, rect.origin.x, rect.origin.y + rect.size.height);
  cairo_scale(cr_, rect.size.width / W, -rect.size.height / H);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, 0, 0, W, H);
  cairo_clip(cr_);
  cairo_set_source_surface(cr_, surface.get(), 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, state_.alpha);
  cairo_restore(cr_);
}

namespace {
// Maps stored pixels to the upright picture for each orientation.
cairo_matrix_t orientationMatrix(UIImageOrientation o, double W, double H) {
  cairo_matrix_t m;
  // Each matrix maps stored pixel coordinates to upright ones: for Down, stored (0, 0) lands at
  // upright (W, H); for Left, stored (x, y) lands at (y, W − x).
  switch (o) {
    case UIImageOrientationDown:
      cairo_matrix_init(&m, -1, 0, 0, -1, W, H);
      break;
    case UIImageOrientationLeft:
      cairo_matrix_init(&m, 0, -1, 1, 0, 0, W);
      break;
    case UIImageOrientationRight:
      cairo_matrix_init(&m, 0, 1, -1, 0, H, 0);
      break;
    case UIImageOrientationUpMirrored:
      cairo_matrix_init(&m, -1, 0, 0, 1, W, 0);
      break;
    case UIImageOrientationDownMirrored:
      cairo_matrix_init(&m, 1, 0, 0, -1, 0, H);
      break;
    case UIImageOrientationLeftMirrored:
      cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
      break;
    case UIImageOrientationRightMirrored:
      cairo_matrix_init(&m, 0, -1, -1, 0, H, W);
      break;
    default:
      cairo_matrix_init_identity(&m);
      break;
  }
  return m;
}

// Cairo's good filter is bilinear down to three quarters of the size; below
// that it widens to the reduction, and a picture both turned (other than by
// quarters) and reduced so is resampled by a slow general path: some 4 % of
// a core for the radio's 132-pixel turning disc at 30 frames a second. Such a
// picture is reduced once, upright (UIImage::reducedBitmap), and the reduced
// copy is turned.
// Answers the stored pixels' size as the current transform shows them when
// it turns and reduces them so, else 0 × 0.
std::pair<int, int> turnedReduction(cairo_t* cr, double W, double H) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Straight or quarter-turned transforms answer 0 × 0: within 1e-9, either both off-diagonal or
  // both diagonal terms vanish.
  constexpr double kStraight = 1e-9;
  if ((std::fabs(m.xy) < kStraight && std::fabs(m.yx) < kStraight) ||
      (std::fabs(m.xx) < kStraight && std::fabs(m.yy) < kStraight))
    return {0, 0};
  // Column lengths give the scale along each stored axis whatever the angle. Example: a 30° turn
  // at half size gives sx = sy = 0.5, so a 132 × 132 picture asks for 66 × 66.
  const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
  constexpr double kBilinearDown = 0.75;
  if (!(sx < kBilinearDown || sy < kBilinearDown)) return {0, 0};
  // Scales above 1 are capped so the copy is never larger than the stored pixels, and each side
  // keeps at least one pixel.
  return {int(std::clamp(std::ceil(W * std::min(sx, 1.0)), 1.0, W)),
          int(std::clamp(std::ceil(H * std::min(sy, 1.0)), 1.0, H))};
}

// A place where an image drawn shrunk is kept as drawn (UIImage::drawnCopy),
// and what is kept for it.
struct KeptPlace {
  // The device matrix the copy belongs to, passed to drawnCopy and keepDrawnCopy.
  UIImage::DeviceMatrix matrix;
  // The device-pixel rectangle covered, right and bottom exclusive.
  int left = 0, top = 0, right = 0, bottom = 0;
  // The pixels kept earlier for this matrix, or null when none were kept.
  std::shared_ptr<const UIImage> copy;
};

// Where the pixels an image leaves do not depend on what was under it, nor on
// anything but its device matrix, so that what it left can be put back as it
// was: drawn straight and shrunk at full alpha over whole pixels of the
// surface itself (no group), its stored pixels opaque, wholly within a clip
// of whole rectangles. `cr` holds the matrix that shows the stored pixels
// (drawnW × drawnH); nothing when the image is not kept there.
std::optional<KeptPlace> keptDrawingPlace(cairo_t* cr, const UIImage& image, double drawnW, double drawnH) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Only a strict shrink without a turn or flip qualifies: positive scales of at most 1, not both
  // exactly 1.
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0 && m.yy > 0) || m.xx > 1 || m.yy > 1 || (m.xx == 1 && m.yy == 1))
    return std::nullopt;
  if (drawnW != image.pixelWidth() || drawnH != image.pixelHeight()) return std::nullopt;
  cairo_surface_t* target = cairo_get_target(cr);
  // Drawing into a group, onto a non-image or non-ARGB32 surface, or with an operator other than
  // OVER would make the result depend on more than the matrix.
  if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
    return std::nullopt;
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  // A device offset would shift device coordinates away from the pixel indexes read and written
  // below.
  if (offsetX != 0 || offsetY != 0) return std::nullopt;
  // Its edges on whole pixels, within the surface.
  KeptPlace place;
  // Left, top, right and bottom in device pixels. Example: a 200 × 100 image at 0.5 placed at (10,
  // 20) covers 10 to 110 by 20 to 70.
  const double edges[4] = {m.x0, m.y0, m.x0 + drawnW * m.xx, m.y0 + drawnH * m.yy};
  int whole[4];
  for (int i = 0; i < 4; ++i) {
    const double rounded = std::round(edges[i]);
    // An edge more than a millionth off a whole pixel would blend partly with what lies under it;
    // very large values are refused before the int cast.
    if (std::fabs(edges[i] - rounded) > 1e-6 || std::fabs(rounded) > 1e6) return std::nullopt;
    whole[i] = int(rounded);
  }
  place.left = whole[0], place.top = whole[1], place.right = whole[2], place.bottom = whole[3];
  // Places reaching off the surface, or empty ones, are refused.
  if (place.left < 0 || place.top < 0 || place.right > cairo_image_surface_get_width(target) ||
      place.bottom > cairo_image_surface_get_height(target) || place.right <= place.left || place.bottom <= place.top)
    return std::nullopt;
  // Wholly within one rectangle of the clip (in device space), which holds only rectangles.
  cairo_save(cr);
  // The identity matrix makes cairo report the clip in device pixels; the restore brings back the
  // drawing matrix.
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool within = false;
  // A clip that is not all rectangles comes back with an error status, which leaves within false.
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clip->num_rectangles && !within; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      within = r.x <= place.left && r.y <= place.top && r.x + r.width >= place.right && r.y + r.height >= place.bottom;
    }
  }
  cairo_rectangle_list_destroy(clip);
  // Opaque pixels wholly cover what was under them, so what they leave is the same on every draw.
  if (!within || !image.isOpaque()) return std::nullopt;
  place.matrix = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  // A copy here sends drawUIImage down its fast path; null leads to a full draw followed by
  // keepDrawing.
  place.copy = image.drawnCopy(place.matrix);
  return place;
}

// Keeps what the image just left at its place.
void keepDrawing(cairo_t* cr, const UIImage& image, const KeptPlace& place) {
  cairo_surface_t* target = cairo_get_target(cr);
  // The flush makes pending drawing reach the memory read below.
  cairo_surface_flush(target);
  const unsigned char* data = cairo_image_surface_get_data(target);
  if (!data) return;
  const int stride = cairo_image_surface_get_stride(target);
  const int w = place.right - place.left, h = place.bottom - place.top;
  std::vector<uint32_t> pixels(std::size_t(w) * std::size_t(h));
  // Copies the place row by row, a stride apart, into a packed w × h buffer that becomes the kept
  // image.
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(place.top + y) * std::size_t(stride)) +
                      place.left;
    std::copy_n(row, w, pixels.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(w)));
  }
  image.keepDrawnCopy(place.matrix, std::make_shared<UIImage>(w, h, std::move(pixels)));
}

// Quarter-turn orientations exchange width and height between the stored and the upright picture.
bool swapsSides(UIImageOrientation o) {
  return o == UIImageOrientationLeft || o == UIImageOrientationRight || o == UIImageOrientationLeftMirrored ||
         o == UIImageOrientationRightMirrored;
}
}  // namespace

void CGContext::drawUIImage(const UIImage& image, CGRect rect, double alpha, const std::shared_ptr<UIColor>& tint) {
  if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
  // fabs lets negative sides through, which mirror the draw, while zero or NaN sides draw nothing.
  if (!(std::fabs(rect.size.width) > 0 && std::fabs(rect.size.height) > 0)) return;
  const double W = image.pixelWidth(), H = image.pixelHeight();
  const double uprightW = swapsSides(image.imageOrientation()) ? H : W;
  const double uprightH = swapsSides(image.imageOrientation()) ? W : H;
  CairoSurfacePtr surface = CairoSurfaceForImage(image);
  // The call's alpha multiplies the context's alpha.
  const double a = std::clamp(alpha, 0.0, 1.0) * state_.alpha;
  cairo_save(cr_);
  cairo_translate(cr_, rect.origin.x, rect.origin.y);
  // Scales the upright size onto the rectangle; orientationMatrix then maps stored pixels into
  // that upright frame, so afterward a user unit is one stored pixel.
  cairo_scale(cr_, rect.size.width / uprightW, rect.size.height / uprightH);
  cairo_matrix_t m = orientationMatrix(image.imageOrientation(), W, H);
  cairo_transform(cr_, &m);
  double drawnW = W, drawnH = H;
  // Applies only when the transform turns and reduces and the copy is really smaller; if
  // reducedBitmap gives nothing, the full surface is drawn. The extra scale stretches the copy
  // over the same W × H area.
  if (const auto [w, h] = turnedReduction(cr_, W, H); w > 0 && (w < W || h < H)) {
    if (const auto reduced = image.reducedBitmap(w, h)) {
      surface = CairoSurfaceForImage(*reduced);
      cairo_scale(cr_, W / w, H / h);
      drawnW = w;
      drawnH = h;
    }
  }
  const bool tinted = tint && image.renderingMode() == UIImageRenderingModeAlwaysTemplate;
  // Tinted or faded draws depend on more than the matrix, so they are never kept.
  const auto kept = !tinted && a >= 1 ? keptDrawingPlace(cr_, image, drawnW, drawnH) : std::nullopt;
  if (kept && kept->copy) {
    // Drawn here before: the pixels it left there, as they were.
    cairo_identity_matrix(cr_);
    CairoSurfacePtr copy = CairoSurfaceForImage(*kept->copy);
    cairo_set_source_surface(cr_, copy.get(), kept->left, kept->top);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, kept->left, kept->top, kept->copy->pixelWidth(), kept->copy->pixelHeight());
    cairo_fill(cr_);
    // Restores the matrix and clip saved at the start before dropping the copy's surface from the
    // source.
    cairo_restore(cr_);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    return;
  }
  cairo_new_path(cr_);
  // Clipping to the stored rectangle, together with the pad extend, keeps filtered edges solid up
  // to the border without painting the padding beyond it.
  cairo_rectangle(cr_, 0, 0, drawnW, drawnH);
  cairo_clip(cr_);
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(surface.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
  // A template image is used only for its alpha: the tint is masked through it in a group, and
  // that group becomes the source of the paint.
  if (tinted) {
    cairo_push_group(cr_);
    cairo_set_source_rgba(cr_, tint->red(), tint->green(), tint->blue(), tint->alpha());
    cairo_mask(cr_, pattern.get());
    cairo_pop_group_to_source(cr_);
  } else {
    cairo_set_source(cr_, pattern.get());
  }
  cairo_paint_with_alpha(cr_, a);
  // After a full draw at a kept place, the device pixels it left are stored for the next draw with
  // the same matrix.
  if (kept) keepDrawing(cr_, image, *kept);
  cairo_restore(cr_);
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
}

// gradient must not be null; both callers check. Stop locations are clamped to 0 to 1. Any nonzero
// option pads both ends, and the callers' clips then cut away the side that should stay empty.
void CGContext::drawGradient(const std::shared_ptr<CGGradient>& gradient, cairo_pattern_t* pattern, unsigned options) {
  for (const auto& s : gradient->stops())
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(s.location, 0.0, 1.0), s.red, s.green, s.blue, s.alpha);
  cairo_pattern_set_extend(pattern, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  withAlpha([&] {
    cairo_set_source(cr_, pattern);
    cairo_paint(cr_);
  });
}

void CGContext::drawLinearGradient(const std::shared_ptr<CGGradient>& gradient, CGPoint start, CGPoint end,
                                   unsigned options) {
  if (!gradient) return;
  const double dx = end.x - start.x, dy = end.y - start.y;
  const double len = std::hypot(dx, dy);
  CairoPatternPtr pattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
  cairo_save(cr_);
  // With both sides or neither extended the pattern's extend is enough; with one, a very large
  // rectangle keeps only the extended side and the span from start to end. Example: start (0, 0),
  // end (10, 0), after only: the clip spans x from 0 to 1e6 and y within ±1e6.
  if (options && len > 0 &&
      (options & (kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation)) !=
          (kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation)) {
    // Only one side is extended: clip away the other half-plane.
    const double ux = dx / len, uy = dy / len, far = 1e6;
    const bool before = options & kCGGradientDrawsBeforeStartLocation;
    const double from = before ? -far : 0, to = before ? len : far;
    cairo_new_path(cr_);
    cairo_move_to(cr_, start.x + ux * from - uy * far, start.y + uy * from + ux * far);
    cairo_line_to(cr_, start.x + ux * to - uy * far, start.y + uy * to + ux * far);
    cairo_line_to(cr_, start.x + ux * to + uy * far, start.y + uy * to - ux * far);
    cairo_line_to(cr_, start.x + ux * from + uy * far, start.y + uy * from - ux * far);
    cairo_close_path(cr_);
    cairo_clip(cr_);
  }
  drawGradient(gradient, pattern.get(), options);
  cairo_restore(cr_);
}

void CGContext::drawRadialGradient(const std::shared_ptr<CGGradient>& gradient, CGPoint startCenter, double startRadius,
                                   CGPoint endCenter, double endRadius, unsigned options) {
  if (!gradient) return;
  CairoPatternPtr pattern(cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                                      endCenter.x, endCenter.y, std::max(0.0, endRadius)));
  cairo_save(cr_);
  // Without the after-end extension the paint is clipped to the end circle; without the
  // before-start one, the start circle is cut out by an even-odd clip of a very large rectangle
  // around it.
  if (options && !(options & kCGGradientDrawsAfterEndLocation)) {
    cairo_new_path(cr_);
    cairo_arc(cr_, endCenter.x, endCenter.y, std::max(0.0, endRadius), 0, 2 * M_PI);
    cairo_clip(cr_);
  }
  // A start radius of 0 leaves no circle to cut out.
  if (options && !(options & kCGGradientDrawsBeforeStartLocation) && startRadius > 0) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, -1e6, -1e6, 2e6, 2e6);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, startCenter.x, startCenter.y, startRadius, 0, 2 * M_PI);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
  drawGradient(gradient, pattern.get(), options);
  cairo_restore(cr_);
}

void CGContext::drawText(const std::string& text, CGRect rect, const TextStyle& style,
                         const std::shared_ptr<UIColor>& color) {
  // Empty text, or a rectangle without area, draws nothing.
  if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
  TextStyle s = style;
  // Without a maximum width the text wraps at the rectangle's width.
  if (s.maxWidth <= 0) s.maxWidth = rect.size.width;
  // Only what the rectangle shows is laid out.
  if (s.visibleHeight <= 0 || rect.size.height < s.visibleHeight) s.visibleHeight = rect.size.height;
  const auto prepared = PangoText::prepare(text, s);
  cairo_save(cr_);
  cairo_new_path(cr_);
  // The clip's height is what the layout shows plus one unit, never more than the rectangle, so
  // any line below it is cut.
  cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width,
                  std::min(rect.size.height, prepared->visibleHeight + 1));
  cairo_clip(cr_);
  withAlpha([&] {
    setSource(color ? color : UIColor::blackColor());
    // The layout starts at the rectangle's top, shifted across by the offset the prepare step
    // gives.
    cairo_move_to(cr_, rect.origin.x + prepared->xOffset, rect.origin.y);
    pango_cairo_show_layout(cr_, prepared->layout.get());
  });
  cairo_restore(cr_);
}

std::shared_ptr<UIImage> CGContext::makeImage() const {
  // A borrowed context has no surface or pixels of its own and gives null. The flush makes pending
  // drawing reach pixels_ before the image is made from them.
  if (!surface_ || pixels_.empty()) return nullptr;
  cairo_surface_flush(surface_.get());
  return std::make_shared<UIImage>(pixelWidth_, pixelHeight_, pixels_, scale_);
}

// --- Image contexts ---

namespace {
// Image contexts are those the Begin functions made, the rest pushed ones; each end or pop removes
// only its own kind from the top and leaves the other in place.
struct ContextEntry {
  std::shared_ptr<CGContext> context;
  bool imageContext;
};
// Per thread, so each thread draws into its own current context.
thread_local std::vector<ContextEntry> contextStack;
// Shared by all threads, unlike the stack; used when an image context asks for a scale of 0 or
// below.
double screenScale = 1.0;
}  // namespace

void UIGraphicsSetScreenScale(double scale) { screenScale = scale > 0 ? scale : 1.0; }
double UIGraphicsScreenScale() { return screenScale; }

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1.0); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  // A scale of 0 or below takes the screen scale; image contexts are always flipped, with y
  // growing downward.
  if (scale <= 0) scale = screenScale;
  auto pixels = [scale](double points) {
    // Points become whole pixels rounding up: 100.3 points at scale 2 gives 201. The millionth of
    // slack keeps a product just above a whole number from gaining a pixel; infinite or NaN sizes
    // give 0, large ones 32768.
    const double v = std::ceil(std::max(0.0, points) * scale - 1e-6);
    return std::isfinite(v) ? int(std::min(v, 32768.0)) : 0;
  };
  auto context = std::make_shared<CGContext>(pixels(size.width), pixels(size.height), scale, true);
  // An opaque context starts black instead of transparent.
  if (opaque) {
    cairo_set_source_rgb(context->cairo(), 0, 0, 0);
    cairo_paint(context->cairo());
  }
  contextStack.push_back({std::move(context), true});
}

std::shared_ptr<CGContext> UIGraphicsGetCurrentContext() {
  return contextStack.empty() ? nullptr : contextStack.back().context;
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  // Null when the top of the stack is a pushed context or a zero-size image context.
  if (contextStack.empty() || !contextStack.back().imageContext) return nullptr;
  const auto& context = contextStack.back().context;
  if (context->pixelWidth() == 0 || context->pixelHeight() == 0) return nullptr;
  return context->makeImage();
}

void UIGraphicsEndImageContext() {
  if (!contextStack.empty() && contextStack.back().imageContext) contextStack.pop_back();
}

void UIGraphicsPushContext(std::shared_ptr<CGContext> context) {
  if (context) contextStack.push_back({std::move(context), false});
}

void UIGraphicsPopContext() {
  if (!contextStack.empty() && !contextStack.back().imageContext) contextStack.pop_back();
}
