/*
 * Declares the activity indicator view, a UIView whose style fixes its size and default colour.
 * Its start and stop calls set the animating flag and, together with hidesWhenStopped, the view's
 * hidden flag. Its drawing lives in the drawing source file.
 */
#pragma once

#include <memory>

#include "uikit/UIView.h"

class UIColor;

enum UIActivityIndicatorViewStyle {
  UIActivityIndicatorViewStyleWhiteLarge = 0,
  UIActivityIndicatorViewStyleWhite = 1,
  UIActivityIndicatorViewStyleGray = 2,
};

// A turning wheel that says "busy". Hidden while stopped when
// hidesWhenStopped (the default).
class UIActivityIndicatorView : public UIView {
 public:
  UIActivityIndicatorView();
  // A view built from a frame alone keeps the white style but leaves the colour null, so drawing
  // falls back to white.
  explicit UIActivityIndicatorView(const CGRect& frame);
  // A wheel of the style's size (37 points large, else 20).
  explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  const std::shared_ptr<UIColor>& color() const { return color_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  CGSize sizeThatFits(const CGSize& size) const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;

 private:
  UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyleWhite;
  // This is null unless a style constructor set it; draw then chooses the colour from the style.
  std::shared_ptr<UIColor> color_;
  bool hidesWhenStopped_ = true;
  // This flag alone marks the animation as running; startAnimating and stopAnimating set it, and
  // draw reads it.
  bool animating_ = false;
};
