#pragma once

#include <memory>

#include "uikit/UIView.h"

class UIColor;

// A bar of the movie controls: a see-through view filled with its colour.
class DRQMoviePlayerControlsBar : public UIView {
 public:
  DRQMoviePlayerControlsBar();

  const std::shared_ptr<UIColor>& color() const { return color_; }
  // A colour different from the current one is kept and the bar redrawn.
  void setColor(std::shared_ptr<UIColor> color);

  bool hasCustomDrawing() const override { return true; }
  void drawRect(const CGRect& rect) override;

 private:
  std::shared_ptr<UIColor> color_;
};
