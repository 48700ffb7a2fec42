#pragma once

#include "graphics/CGGeometry.h"
#include "uikit/ViewRenderer.h"

class ViewDrawing;

// The alerts and action sheets that show, drawn over everything else as the
// platform draws them: the screen dimmed, an alert as a centred card (title,
// message, then its buttons side by side when two, else stacked), an action
// sheet as a card at the bottom (its title, then a row per button) with its
// cancel button in a card of its own below. Buttons are found where they are
// drawn.
class AlertSheetRenderer {
 public:
  // Draws what shows over a screen (`screen`: its rectangle in the current
  // user space): the action sheets, then the alerts, the alert shown last on
  // top. Nothing when none shows.
  static void draw(ViewDrawing& drawing, const CGRect& screen);

  // The frontmost alert (else action sheet) and the index of its button at
  // a point of the screen (-1: none there).
  static ViewRenderer::ModalButton buttonAtPoint(const CGPoint& point, const CGRect& screen);
};
