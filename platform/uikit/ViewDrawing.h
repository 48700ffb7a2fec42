#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"
#include "graphics/TextMeasure.h"

class UIColor;
class UIFont;

// What a view draws onto while the renderer walks the tree: a cairo context
// in the view's coordinates, and the pieces of drawing the views and the
// renderer share (colours, rounded rectangles, lines of text, the caret).
// The renderer skips what lies outside the part of the screen being drawn
// and notes what moves with the clock by itself: mayShow and noteMoving ask
// and tell it.
class ViewDrawing {
 public:
  explicit ViewDrawing(cairo_t* cr) : cr_(cr) {}
  ViewDrawing(const ViewDrawing&) = delete;
  ViewDrawing& operator=(const ViewDrawing&) = delete;

  cairo_t* cr() const { return cr_; }

  // Whether anything drawn within a rectangle of the current user space can
  // show through the part of the surface being drawn.
  bool mayShow(const CGRect& rect) const;
  // Whether only a part of the surface is being drawn (mayShow can answer no).
  bool culls() const;
  // Notes that a rectangle of the current user space shows something moving.
  void noteMoving(const CGRect& rect) const;
  // The device-space (pixel) bounds of a rectangle of the current user space.
  CGRect deviceBounds(const CGRect& rect) const;

  void setColor(const UIColor& color, double alpha = 1.0) const;
  // The path of the rounded rectangle alone, in place of what the context held.
  void roundedRectPath(const CGRect& rect, double radius) const;
  // Fills the rounded rectangle with a colour (pattern colours tile their image).
  void fill(const std::shared_ptr<UIColor>& color, const CGRect& rect, double radius) const;

  // A text drawn in a rectangle as a label lays it out, with its shadow
  // (none: no colour) offset from it.
  void drawText(const std::string& text, const CGRect& rect, TextStyle style, const std::shared_ptr<UIColor>& color,
                const std::shared_ptr<UIColor>& shadowColor, CGSize shadowOffset) const;
  // A one-line text vertically centred in a rectangle, cut with "…" at its width.
  void drawLine(const std::string& text, const CGRect& rect, const std::shared_ptr<UIFont>& font,
                NSTextAlignment alignment, const std::shared_ptr<UIColor>& color) const;
  // The platform's caret: a steady bar in its blue.
  void drawCaret(const CGRect& caret) const;

  // The smallest rectangle holding both.
  static CGRect unionOf(const CGRect& a, const CGRect& b);

  // While a screen is drawn into a clipped part of its surface (only where
  // something moved), what lies wholly outside that part is not drawn at
  // all. The part is the extents of the clip of `cr` when the scope begins,
  // in device space (pixels); it holds for that one context, until the scope
  // ends: other contexts (a view rendered to an image from a drawRect) draw
  // everything.
  class CullingScope {
   public:
    explicit CullingScope(cairo_t* cr);
    ~CullingScope();
    CullingScope(const CullingScope&) = delete;
    CullingScope& operator=(const CullingScope&) = delete;

   private:
    cairo_t* savedContext_;
    CGRect savedRect_;
  };
  // Off the context being culled (a nested drawing of its own) nothing is
  // culled while it lives.
  class NoCullingScope {
   public:
    NoCullingScope();
    ~NoCullingScope();
    NoCullingScope(const NoCullingScope&) = delete;
    NoCullingScope& operator=(const NoCullingScope&) = delete;

   private:
    cairo_t* savedContext_;
  };

  // What was noted as moving on this thread since the last forgetMoving.
  static void forgetMoving();
  static bool moved();
  static const std::vector<CGRect>& movingRects();

 private:
  cairo_t* cr_;
};
