#pragma once

class ViewDrawing;

// The on-screen keyboard while it shows: its keys as UIKeyboard lays them
// out, over the keyboard's frame.
class KeyboardRenderer {
 public:
  static void draw(ViewDrawing& drawing);
};
