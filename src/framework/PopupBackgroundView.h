#pragma once

#include "uikit/UIView.h"

// The shade behind a popup: a radial gradient from clear black at the centre
// to black at alpha 0.75 at the distance of the shorter side, and beyond.
class PopupBackgroundView : public UIView {
 public:
  using UIView::UIView;

  bool hasCustomDrawing() const override { return true; }
  void drawRect(const CGRect& rect) override;
};
