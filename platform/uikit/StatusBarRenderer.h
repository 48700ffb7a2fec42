#pragma once

#include "graphics/CGGeometry.h"

class ViewDrawing;

// The status bar over the top of the screen of a launched application, unless
// hidden: the time and the battery, dark in the default style and white in
// the light one.
class StatusBarRenderer {
 public:
  static void draw(ViewDrawing& drawing, const CGRect& screen);
};
