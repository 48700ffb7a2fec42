#pragma once

// A person at the display server of the window's tests, and the windows of
// processes there. Included last: the display server's macros (None, Bool,
// Status...) clash with the headers before them.

#include <sys/types.h>

#include <cstdlib>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "foundation/UTF8.h"
#include "graphics/CGGeometry.h"

namespace {

// A person's mouse and keyboard at the display server: input goes in
// through the server (XTEST) and reaches the window as any desktop input does.
class DesktopPerson {
 public:
  DesktopPerson() : display_(XOpenDisplay(nullptr)) {}
  ~DesktopPerson() {
    if (display_) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }

  // Points of the screen on the window at the scale.
  void setWindow(Window window, double scale) {
    window_ = window;
    scale_ = scale;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &originX_, &originY_, &child);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  // Gives a window the focus, as a desktop's window manager does with the
  // window a person clicks (the tests' display server has none): the click
  // that follows arrives with the focus.
  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
  }
  void moveTo(const CGPoint& point) {
    XTestFakeMotionEvent(display_, -1, originX_ + int(point.x * scale_), originY_ + int(point.y * scale_), CurrentTime);
    XFlush(display_);
  }
  void button(unsigned number, bool down) {
    XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
    XFlush(display_);
  }
  void click(const CGPoint& point) {
    moveTo(point);
    button(1, true);
    button(1, false);
  }
  // Presses, moves there in steps of a few points, releases.
  void drag(const CGPoint& from, const CGPoint& to, int steps = 20) {
    moveTo(from);
    button(1, true);
    for (int i = 1; i <= steps; ++i) {
      moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    button(1, false);
  }
  // Wheel notches towards the person (down) or away (up).
  void wheel(const CGPoint& point, int notches) {
    moveTo(point);
    const unsigned number = notches > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i) {
      button(number, true);
      button(number, false);
    }
  }
  // Wheel notches to the right (a wheel tilted right) or to the left.
  void tilt(const CGPoint& point, int notches) {
    moveTo(point);
    const unsigned number = notches > 0 ? 7 : 6;
    for (int i = 0; i < std::abs(notches); ++i) {
      button(number, true);
      button(number, false);
    }
  }
  void key(KeySym symbol) {
    hold(symbol, true);
    hold(symbol, false);
  }
  // Presses or lets go of a key (Shift held while the wheel turns).
  void hold(KeySym symbol, bool down) {
    XTestFakeKeyEvent(display_, keycodeFor(symbol), down ? True : False, CurrentTime);
    XFlush(display_);
  }
  // Types the UTF-8 text key by key; a character without a key gets a spare one.
  void type(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
      std::size_t length = 0;
      const char32_t code = UTF8::decode(text, i, &length);
      i += length;
      key(code < 0x80 ? code : 0x1000000 + code);
    }
  }

 private:
  KeyCode keycodeFor(KeySym symbol) {
    if (KeyCode code = XKeysymToKeycode(display_, symbol)) return code;
    int low = 0, high = 0;
    XDisplayKeycodes(display_, &low, &high);
    // The highest key code: free on the server's default map, reused for each character.
    const KeyCode spare = static_cast<KeyCode>(high);
    XChangeKeyboardMapping(display_, spare, 1, &symbol, 1);
    XSync(display_, False);
    return spare;
  }

  Display* display_;
  Window window_ = 0;
  double scale_ = 1;
  int originX_ = 0, originY_ = 0;
};

// The top-level window of a process, by its _NET_WM_PID.
Window windowOfProcess(Display* display, pid_t pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1) {
      if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace
