#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What passes between the program and the desktop window module
// (liborbenta_display.so, loaded with dlopen on first use). The module links
// SDL only, never the platform's libraries: it shows frames it is given and
// reports input in the frame's pixels; the program does everything else.

inline constexpr int kDisplayInterfaceVersion = 3;

// A rectangle of a frame, in its pixels.
struct DisplayRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// One piece of input from the desktop window.
struct DisplayEvent {
  enum class Kind {
    PointerDown,  // the main button pressed at (x, y)
    PointerMove,  // the pointer moved to (x, y) while the main button is down
    PointerUp,    // the main button released at (x, y)
    Wheel,        // the wheel turned over (x, y): dx, dy notches (dy > 0: away from the person, dx > 0: to the right)
    Text,         // text typed or committed by an input method
    Composition,  // an input method's text being composed (empty: composing ended)
    Key,          // a key pressed (also repeated while held)
    Close,        // the person closes the window
  };
  enum class Key { Other, Backspace, Return, Escape, Tab, BackTab };  // BackTab: Shift+Tab

  Kind kind = Kind::PointerMove;
  double x = 0, y = 0;    // frame pixels
  double dx = 0, dy = 0;  // wheel notches
  std::string text;
  Key key = Key::Other;
};

// The window. Main thread only.
class DisplayWindow {
 public:
  virtual ~DisplayWindow() = default;
  // Shows a frame of the window's pixel size: 32-bit pixels 0xAARRGGBB
  // (alpha ignored), `stride` bytes a row. Only the `count` rectangles
  // `changed` differ from the frame shown before (the first frame names the
  // whole frame): only their pixels are read and sent to the desktop.
  virtual void present(const std::uint32_t* pixels, int stride, const DisplayRect* changed, int count) = 0;
  // Gives the frame another size (the screen turned a quarter: its width and
  // height swap); the window turns with it, keeping the size it is shown at.
  // The next present names the whole frame.
  virtual void setFrameSize(int width, int height) = 0;
  // Hands every event waiting to the handler, without blocking.
  virtual void readEvents(const std::function<void(const DisplayEvent&)>& handler) = 0;
  // Whether events wait to be read (also those the display connection took
  // in while it did something else).
  virtual bool hasEvents() = 0;
  // A descriptor that becomes readable when events arrive (the display
  // connection), or -1 when there is none to watch.
  virtual int eventDescriptor() const = 0;
  // Where the text being edited is (frame pixels), so an input method puts
  // its candidates beside it; a zero size: nothing is edited.
  virtual void setTextInputRect(int x, int y, int width, int height) = 0;
  // The desktop's own id of the window (the X window), 0 when unknown.
  virtual unsigned long nativeWindowId() const = 0;
};

struct DisplayWindowOptions {
  int interfaceVersion = kDisplayInterfaceVersion;
  std::string title;
  int width = 0;  // the frame's size in pixels
  int height = 0;
};

// The window may be resized by the person: the frame keeps its proportions,
// shown as large as fits with bars beside it, and input is reported in the
// frame's pixels (a press or the wheel over a bar reports nothing).

// The module's entry point: opens the window (main thread); nullptr with
// *error set when it cannot.
extern "C" {
using OrbentaDisplayOpen = DisplayWindow* (*)(const DisplayWindowOptions* options, std::string* error);
}
inline constexpr const char* kDisplayOpenSymbol = "orbenta_display_open";
