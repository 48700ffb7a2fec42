#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"
#include "graphics/CairoHandles.h"
#include "graphics/TextMeasure.h"

class UIColor;
class UIImage;

// A colour gradient: stops at locations from 0 to 1 (device RGB).
// Appends to cr's path a rectangle with rounded corners, as a sub path of its
// own: the rectangle taken with its sides made positive, the radius capped at
// half the shorter side; a radius of 0 or less gives the plain rectangle.
void addRoundedRectPath(cairo_t* cr, CGRect rect, double radius);

class CGGradient : public NSObject {
 public:
  struct Stop {
    double location, red, green, blue, alpha;
  };
  explicit CGGradient(std::vector<Stop> stops);
  // Colours at the given locations; without locations the colours are spread
  // evenly from 0 to 1. nullptr when the counts differ or no colour is given.
  static std::shared_ptr<CGGradient> gradientWithColors_locations(const std::vector<std::shared_ptr<UIColor>>& colors,
                                                                  const std::vector<double>& locations = {});
  // `components` holds count × (red, green, blue, alpha).
  static std::shared_ptr<CGGradient> gradientWithColorComponents_locations_count(const double* components,
                                                                                 const double* locations, size_t count);
  const std::vector<Stop>& stops() const { return stops_; }

 private:
  std::vector<Stop> stops_;
};

// Whether a gradient also paints before its start and after its end.
enum CGGradientDrawingOptions : unsigned {
  kCGGradientDrawsBeforeStartLocation = 1u << 0,
  kCGGradientDrawsAfterEndLocation = 1u << 1,
};

// A drawing context over cairo, in the platform's manner: a current
// transform (CTM), fill and stroke colours, a path, a clip, saved states.
// A bitmap context has its origin at the bottom left (y up); an image
// context (UIGraphicsBeginImageContext) and a view being drawn have it at
// the top left (y down). drawImage draws a bitmap as that platform's bitmap
// drawing does: upright in a y-up context, upside down in a y-down one;
// UIImage::drawInRect always draws upright in y-down coordinates.
class CGContext : public NSObject {
 public:
  // Owns a new surface of whole pixels; `flipped` puts the origin at the top
  // left; `scale` is pixels per point.
  CGContext(int pixelWidth, int pixelHeight, double scale, bool flipped);
  // Draws through a cairo context that someone else owns (the view renderer);
  // its current transform is the starting CTM.
  explicit CGContext(cairo_t* borrowed);
  ~CGContext() override;

  // A bitmap of the size truncated to whole pixels, transparent, 8 bits per
  // component, premultiplied ARGB, origin at the bottom left; nullptr for an
  // empty or negative size.
  static std::shared_ptr<CGContext> bitmapContextWithSize(CGSize size);

  cairo_t* cairo() const { return cr_; }
  // The surface of an owned context (nullptr when borrowed).
  cairo_surface_t* surface() const { return surface_.get(); }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

  // --- State ---
  void saveGState();
  void restoreGState();
  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);
  void concatCTM(const CGAffineTransform& transform);
  void setFillColorWithColor(const std::shared_ptr<UIColor>& color);
  void setStrokeColorWithColor(const std::shared_ptr<UIColor>& color);
  void setLineWidth(double width);
  // A global alpha every later drawing is multiplied by.
  void setAlpha(double alpha);

  // --- Paths ---
  void beginPath();
  void moveToPoint(double x, double y);
  void addLineToPoint(double x, double y);
  void addRect(CGRect rect);
  void addEllipseInRect(CGRect rect);
  // A rectangle with rounded corners (the radius is capped at half the shorter side).
  void closePath();
  void fillPath();
  void strokePath();

  // --- Painting ---
  void fillRect(CGRect rect);
  // Makes the rectangle transparent.
  void fillEllipseInRect(CGRect rect);
  void strokeEllipseInRect(CGRect rect);
  // The stored bitmap (orientation ignored) drawn into the rectangle with
  // its first row at the rectangle's maximum y.
  void drawImage(CGRect rect, const std::shared_ptr<UIImage>& image);
  void drawLinearGradient(const std::shared_ptr<CGGradient>& gradient, CGPoint startPoint, CGPoint endPoint,
                          unsigned options);
  void drawRadialGradient(const std::shared_ptr<CGGradient>& gradient, CGPoint startCenter, double startRadius,
                          CGPoint endCenter, double endRadius, unsigned options);

  // The image upright in y-down coordinates, stretched to the rectangle, at
  // the alpha given times the context's alpha. A template image (or any image
  // when `tint` is given and the image is a template) paints the tint through
  // the image's alpha.
  void drawUIImage(const UIImage& image, CGRect rect, double alpha = 1.0,
                   const std::shared_ptr<UIColor>& tint = nullptr);
  // A text laid out in the rectangle's width from its top left, in the colour
  // (black when none), clipped to the rectangle.
  void drawText(const std::string& text, CGRect rect, const TextStyle& style, const std::shared_ptr<UIColor>& color);

  // An image of what the owned bitmap holds (nullptr when borrowed).
  std::shared_ptr<UIImage> makeImage() const;

 private:
  struct GState {
    std::shared_ptr<UIColor> fill, stroke;
    double lineWidth = 1.0;
    double alpha = 1.0;
  };
  void setSource(const std::shared_ptr<UIColor>& color);
  template <class Paint>
  void withAlpha(Paint paint);
  void drawGradient(const std::shared_ptr<CGGradient>& gradient, cairo_pattern_t* pattern, unsigned options);

  std::vector<uint32_t> pixels_;  // what an owned surface draws into
  CairoSurfacePtr surface_;
  cairo_t* cr_ = nullptr;
  bool ownsContext_ = false;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  double scale_ = 1.0;
  GState state_;
  std::vector<GState> saved_;
};

// Image contexts on a per-thread stack, as the platform's UIKit drawing does.
// Opens a y-down bitmap context of the size at scale 1 (not opaque).
void UIGraphicsBeginImageContext(CGSize size);
// A scale of 0 means the screen's scale (UIGraphicsSetScreenScale).
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The context on top of this thread's stack; nullptr when none.
std::shared_ptr<CGContext> UIGraphicsGetCurrentContext();
// What the current image context holds; nullptr when none is open.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Closes the context that UIGraphicsBegin… opened last.
void UIGraphicsEndImageContext();
// Makes a context the current one while a view draws itself.
void UIGraphicsPushContext(std::shared_ptr<CGContext> context);
void UIGraphicsPopContext();
// The main screen's scale, for contexts opened with scale 0 (default 1).
void UIGraphicsSetScreenScale(double scale);
double UIGraphicsScreenScale();
