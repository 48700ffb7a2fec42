#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/ScreenInput.h"
#include "foundation/LifeToken.h"
#include "foundation/Subscription.h"

class DisplayWindow;
struct DisplayEvent;
struct DisplayRect;
class NSTimer;

// The screen as a window on the person's desktop: the windows of the
// application drawn as the screen shows them (as `ViewRenderer::renderScreen`
// draws them, at the screen's size and scale, alerts and action sheets on
// top), drawn again after each turn of the main run loop that ran any work
// (at most once a frame interval; a frame equal to the one shown is not
// sent). What moves by itself (a turning picture, a frame animation) is
// drawn again on the ticks of a frame clock, and while nothing else changes
// only where it stands; the clock and the frame pacing are the window's
// own, so they never count as the application being at work (see
// NSTimer::recurs). The pointer, wheel and keyboard act on the screen through a
// ScreenInput; closing the window makes the application resign and ends the
// run loop.
//
// While a view turned a quarter covers the whole screen (a video in full
// screen on its landscape backdrop), the window shows the screen turned back
// (landscape, the view upright), as a person would turn the phone; the
// pointer follows the turn. It shows the screen upright again once the view
// goes. The person may resize the window: the screen keeps its proportions.
//
// The window itself comes from a module (liborbenta_display.so, on SDL)
// loaded with dlopen when the first display opens: a program without the
// module or without a desktop runs on without a window. The window's input
// is read on the main run loop, which watches the display connection while
// it waits.
class DesktopDisplay {
 public:
  struct Options {
    std::string title = "Orbenta";
    // Shortest real time between two frames (0: after every turn with work).
    double minimumFrameInterval = 1.0 / 60;
    // What closing the window does; by default the application resigns,
    // goes to the background, is told it terminates, and the run loop stops.
    std::function<void()> onClose;
    // What Escape does (see ScreenInput::setEscapeHandler); by default it
    // goes back where a navigation bar shows a back button.
    std::function<void()> onEscape;
  };

  // Opens the window on the main thread; nullptr with *error when there is
  // no module, no desktop or no window.
  static std::unique_ptr<DesktopDisplay> open(const Options& options, std::string* error = nullptr);
  // How the frontmost view covering the whole screen is turned: +1 a quarter
  // clockwise (a landscape-right backdrop), -1 a quarter the other way, 0
  // upright or nothing turned covers the screen.
  static int coveringQuarterTurn();
  // Whether the environment names a desktop display (DISPLAY or WAYLAND_DISPLAY).
  static bool desktopAvailable();
  // Where the module is looked for, in order: ORBENTA_DISPLAY_MODULE, next to
  // the running program, the build folder.
  static std::vector<std::string> modulePaths();

  ~DesktopDisplay();
  DesktopDisplay(const DesktopDisplay&) = delete;
  DesktopDisplay& operator=(const DesktopDisplay&) = delete;

  // Reads and handles the input waiting now (done by itself when input arrives).
  void readEvents();
  // Draws the screen now and shows it when it differs from the frame shown;
  // answers whether it was shown.
  bool redraw();
  // Frames sent to the window so far, and how many of them were drawn only
  // where something moves by itself (the rest of the frame kept).
  std::uint64_t framesShown() const { return framesShown_; }
  std::uint64_t framesDrawnInPart() const { return framesDrawnInPart_; }
  // Pixels sent to the window so far, and the parts of the frame (pixels)
  // the last frame sent: only what differed from the frame shown before.
  std::uint64_t pixelsSent() const { return pixelsSent_; }
  const std::vector<CGRect>& lastFrameChanges() const { return lastChanges_; }
  // Real seconds (steady clock) when the last frame was sent.
  double lastFrameTime() const { return lastFrameTime_; }
  // The frame shown: 0xAARRGGBB pixels, row by row, frameWidth() a row.
  const std::vector<std::uint32_t>& frame() const { return shown_; }
  int frameWidth() const { return width_; }
  int frameHeight() const { return height_; }
  // How the frame shows the screen: turned back from coveringQuarterTurn()
  // (its width and height swapped), or upright (0).
  int frameTurn() const { return turn_; }
  // The desktop's id of the window (an X window), 0 when unknown.
  unsigned long nativeWindowId() const;
  ScreenInput& input() { return input_; }

 private:
  class Watcher;
  DesktopDisplay(Options options, DisplayWindow* window, int width, int height, double scale);
  // Reads and handles the input waiting now; answers whether there was any.
  bool readInput();
  void handle(const DisplayEvent& event);
  void endOfTurn();
  // Draws the screen (only where things move by themselves, when asked and
  // nothing else changed) and shows it when it differs from the frame shown.
  bool drawFrame(bool onlyMoving);
  void drawComposition(void* cairo);
  // Turns the frame to show the screen turned back from `turn`.
  void setTurn(int turn);
  // A point of the frame (pixels) as a point of the screen.
  CGPoint screenPoint(double x, double y) const;
  // A rectangle of the screen (points) as a rectangle of the frame (pixels).
  CGRect frameRect(const CGRect& rect) const;
  // Narrows `rect` to the part of it where the frame drawn differs from the
  // frame shown; false when nothing there differs.
  bool changedWithin(DisplayRect& rect) const;
  void closeWindow();

  Options options_;
  std::unique_ptr<DisplayWindow> window_;
  int width_ = 0, height_ = 0;
  double scale_ = 1;
  int turn_ = 0;
  // The next frame goes to the window whole (the first one, or after a turn).
  bool sendWhole_ = true;
  ScreenInput input_;
  std::vector<std::uint32_t> drawn_;
  std::vector<std::uint32_t> shown_;
  std::uint64_t framesShown_ = 0;
  std::uint64_t framesDrawnInPart_ = 0;
  std::uint64_t pixelsSent_ = 0;
  std::vector<CGRect> lastChanges_;
  double lastFrameTime_ = -1;
  bool frameWanted_ = true;
  bool movingWanted_ = false;
  // Where the last frame drew each thing that moves by itself (frame pixels).
  std::vector<CGRect> movingRects_;
  // Ticks while something on screen moves by itself; ticks in this turn.
  std::shared_ptr<NSTimer> frameClock_;
  std::uint64_t clockTicks_ = 0;
  // Fires in this turn of the timer that waits out the shortest frame interval.
  std::uint64_t catchUps_ = 0;
  int inputRect_[4] = {0, 0, 0, 0};
  std::uint64_t seenWork_ = 0;
  std::uint64_t idleReads_ = 0;  // reads in this turn that handled nothing
  std::shared_ptr<NSTimer> catchUp_;
  std::shared_ptr<NSTimer> poll_;
  Subscription turnObserver_;
  std::unique_ptr<Watcher> watcher_;
  LifeToken alive_;
};
