#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"

class UIActionSheet;
class UIAlertView;
class UIColor;
class UIImage;
class UIView;
class UIWindow;

// Draws a view tree onto a cairo surface, as the screen would show it. The
// renderer walks the tree: for each view its transform (and a running
// rotation), its alpha (applied to the whole subtree), its shadow,
// background colour (with its corner radius) and layer contents, then what
// the view draws of its own (UIView::draw: images with their content mode,
// label text, text-field and text-view text, controls; then a custom
// drawRect), its standalone layers (shape layers among them), its subviews
// in order, what it draws over them, then its border. Hidden views and views
// with alpha 0 are skipped; views that clip to their bounds (scroll views at
// their content offset) cut their subtree to the (rounded) bounds. The state
// is read as it is: layouts that are pending run first. Over a screen come
// the status bar, the keyboard, then the alerts and action sheets
// (StatusBarRenderer, KeyboardRenderer, AlertSheetRenderer).
class ViewRenderer {
 public:
  struct Options {
    double scale = 1.0;                   // pixels per point
    std::shared_ptr<UIColor> background;  // under everything; nullptr: transparent
  };

  // The view and its subtree drawn into a new image of the view's bounds size.
  // nullptr for an absent view or an empty size.
  static std::shared_ptr<UIImage> renderView(const std::shared_ptr<UIView>& view, const Options& options);
  static std::shared_ptr<UIImage> renderView(const std::shared_ptr<UIView>& view);
  // The same written as a PNG file (atomically); answers whether it was written.
  static bool writePNG(const std::shared_ptr<UIView>& view, const std::string& path, const Options& options);
  static bool writePNG(const std::shared_ptr<UIView>& view, const std::string& path);

  // The screen as it shows: the windows drawn at their frames over a picture
  // of the screen's size, lower window levels first (equal levels in the
  // order given), then the alerts and action sheets on top.
  static std::shared_ptr<UIImage> renderScreen(const std::vector<std::shared_ptr<UIWindow>>& windows,
                                               const CGRect& screen, const Options& options);
  static bool writeScreenPNG(const std::vector<std::shared_ptr<UIWindow>>& windows, const CGRect& screen,
                             const std::string& path, const Options& options);

  // The same screen drawn into a cairo context whose user space is in points.
  static void drawScreen(const std::vector<std::shared_ptr<UIWindow>>& windows, const CGRect& screen, cairo_t* cr);

  // Whether the screen drawn last on this thread showed something that
  // changes with the clock by itself (a frame animation, a running rotation).
  static bool lastScreenMoves();
  // Where on that drawing's surface (its device space: pixels) each thing
  // that moves by itself was drawn, whatever its position as it moves (a
  // turning view: the circle it turns in); empty when nothing moves.
  static std::vector<CGRect> lastScreenMovingRects();

  // The frontmost alert (else action sheet) that shows, and the index of its
  // button drawn at a point of the screen (-1: none there). While one shows,
  // it takes every touch.
  struct ModalButton {
    std::shared_ptr<UIAlertView> alert;
    std::shared_ptr<UIActionSheet> sheet;
    long index = -1;
    bool shows() const { return alert || sheet; }
  };
  static ModalButton modalButtonAtPoint(const CGPoint& point, const CGRect& screen);

  // Draws the view as a subview would be drawn: `cr` holds the coordinate
  // space of the view's superview.
  static void drawView(UIView& view, cairo_t* cr);
};
