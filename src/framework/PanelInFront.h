#pragma once

// A screen that can show a panel over part of itself, one that a touch
// elsewhere on the screen closes (the article's font panel). Leaving what is
// in front ("back", Escape in the window) closes that panel first, as such a
// touch would, and keeps the screen.
class PanelInFront {
 public:
  virtual ~PanelInFront() = default;
  // Closes the panel as a touch beside it does; answers whether one showed.
  virtual bool closePanelInFront() = 0;
};
