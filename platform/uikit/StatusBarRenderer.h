#pragma once

#include "graphics/CGGeometry.h"

class ViewDrawing;

// The status bar over the top of the screen of a launched application, unless
// hidden: the time and the battery, dark in the default style and white in
// the light one. Over a screen lifted past the top of the screen (the
// keyboard manager's lift) it stands on a plain ground of its own, light
// under dark ink and dark under white, so what moved up does not show
// behind its text.
class StatusBarRenderer {
 public:
  static void draw(ViewDrawing& drawing, const CGRect& screen, bool overLiftedScreen = false);
};
