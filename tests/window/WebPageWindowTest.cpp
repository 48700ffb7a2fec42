// Web pages in the desktop window, as a person uses them: the orbenta
// program runs with its window on the test's display server; the mouse
// clicks, drags and turns the wheel there (through the server, as a person's
// would), and the terminal shows what happened.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "graphics/CGGeometry.h"
#include "support/ProgramTest.h"
#include "support/RunningProgram.h"
#include "support/Watchdog.h"

// The display server's own headers last: their macros (None, Bool, Status...) would clash above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using WindowClock = std::chrono::steady_clock;

std::string readWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "";
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// The orbenta program with its window, fed one command at a time through its
// terminal; its screens are read from what it prints.
class WindowedOrbenta {
 public:
  WindowedOrbenta(const std::string& program, const std::string& folder)
      : folder_(folder), program_(program, folder + "/app", folder + "/err.txt", windowed()) {}
  pid_t pid() const { return program_.pid(); }
  // Waits for the first screen, shown when the program has started.
  bool started() { return program_.waitForOutput("=== end ===\n", kWatchdogSeconds); }

  // Sends the command and answers what the program printed for it (what it
  // said and the screen after it), once the screen has come.
  std::string command(const std::string& line) {
    const std::size_t screensBefore = screens(program_.output());
    if (!program_.write(line + "\n")) return "";
    program_.waitUntil([screensBefore](const std::string& out) { return screens(out) > screensBefore; }, kWatchdogSeconds);
    const std::string& all = program_.output();
    const auto at = all.rfind("> " + line + "\n");
    return at == std::string::npos ? "" : all.substr(at);
  }
  // Shows the screen again until it holds the text (what the mouse did is
  // taken by the program beside its terminal); answers the last screen.
  std::string showUntil(const std::string& text) {
    std::string screen;
    const auto deadline = WindowClock::now() + kWatchdog;
    do {
      screen = command("show");
    } while (screen.find(text) == std::string::npos && WindowClock::now() < deadline);
    return screen;
  }
  std::string transcript() const {
    return program_.output() + "\n--- stderr ---\n" + readWhole(folder_ + "/err.txt");
  }

 private:
  static RunningProgramOptions windowed() {
    RunningProgramOptions options;
    options.arguments = {"--mute"};
    return options;
  }
  static std::size_t screens(const std::string& all) {
    std::size_t count = 0;
    for (auto at = all.find("=== end ===\n"); at != std::string::npos; at = all.find("=== end ===\n", at + 1)) ++count;
    return count;
  }

  std::string folder_;
  RunningProgram program_;
};

// A person's mouse at the display server, on the program's window (points of
// the screen at the window's scale).
class WindowMouse {
 public:
  WindowMouse() : display_(XOpenDisplay(nullptr)) {}
  ~WindowMouse() {
    if (display_) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }

  // Finds the top-level window of the process (by its _NET_WM_PID).
  bool findWindowOf(pid_t pid, double scale) {
    Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    const auto deadline = WindowClock::now() + kWatchdog;
    while (!window_ && WindowClock::now() < deadline) {
      Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !window_; ++i) {
          Atom type = 0;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                 &after, &data) == Success &&
              data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            window_ = children[i];
          }
          if (data) XFree(data);
        }
        if (children) XFree(children);
      }
      if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!window_) return false;
    scale_ = scale;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &originX_, &originY_, &child);
    return true;
  }
  void moveTo(const CGPoint& point) {
    XTestFakeMotionEvent(display_, -1, originX_ + int(point.x * scale_), originY_ + int(point.y * scale_), 0);
    XFlush(display_);
  }
  void button(unsigned number, bool down) {
    XTestFakeButtonEvent(display_, number, down ? True : False, 0);
    XFlush(display_);
  }
  void click(const CGPoint& point) {
    moveTo(point);
    button(1, true);
    button(1, false);
  }
  void drag(const CGPoint& from, const CGPoint& to, int steps = 20) {
    moveTo(from);
    button(1, true);
    for (int i = 1; i <= steps; ++i) {
      moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    button(1, false);
  }
  // Notches towards the person (down, > 0) or away.
  void wheel(const CGPoint& point, int notches) {
    moveTo(point);
    for (int i = 0; i < std::abs(notches); ++i) {
      button(notches > 0 ? 5 : 4, true);
      button(notches > 0 ? 5 : 4, false);
    }
  }

 private:
  Display* display_;
  Window window_ = 0;
  double scale_ = 1;
  int originX_ = 0, originY_ = 0;
};

// The frame (x, y, width, height) of the first view of a class in a screen
// printed with `show frames`.
CGRect frameOfView(const std::string& screen, const std::string& viewClass) {
  std::smatch match;
  const std::regex line("\\n\\s*" + viewClass + " \\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\)");
  if (!std::regex_search(screen, match, line)) return CGRectZero;
  return CGRect{std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4])};
}

class WebPageWindowTest : public ProgramTest {};

// A click on the web view is a tap on the page there: the article's picture
// opens the photo browser on it, a forum link opens its thread; the wheel and
// a drag over the page scroll it.
TEST_F(WebPageWindowTest, ClicksWheelAndDragsReachThePage) {
  WindowMouse mouse;
  ASSERT_TRUE(mouse.display()) << "no display server";
  WindowedOrbenta program(programPath(), sandboxRoot);
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.started()) << program.transcript();
  ASSERT_TRUE(mouse.findWindowOf(program.pid(), 2)) << program.transcript();
  // The first-run guide goes as a person sends it away.
  program.command("scroll right");
  program.command("scroll right");
  program.command("tapat 160 300");
  program.command("push 12 台风预警");
  program.command("alert 1");
  const std::string article = program.showUntil("/wap/showplay.php?aid=12 \"新能源公交车全面上线\"\n");
  ASSERT_NE(article.find("/wap/showplay.php?aid=12 \"新能源公交车全面上线\"\n"), std::string::npos)
      << "the article has loaded\n"
      << program.transcript();
  const CGRect page = frameOfView(program.command("show frames"), "UIWebView");
  ASSERT_GT(page.size.height, 300) << program.transcript();

  // Eight notches of the wheel bring the second picture to where the
  // terminal's `page click 160 260` taps it after `scroll down 300`.
  const CGPoint onPicture{page.origin.x + 160, page.origin.y + 260};
  mouse.wheel(onPicture, 8);
  program.command("show");
  mouse.click(onPicture);
  std::string shown = program.showUntil("photo browser");
  EXPECT_NE(shown.find("photo browser 2 / 3 "), std::string::npos) << program.transcript();
  EXPECT_EQ(shown.find("zoom"), shown.find("zoom 1.00x")) << "at its own size (or still loading)\n" << shown;
  program.command("tap 完成");

  // A drag pulls the page back to its top: the same place is then on the first picture.
  mouse.drag({page.origin.x + 160, page.origin.y + 60}, {page.origin.x + 160, page.origin.y + 420});
  program.command("show");
  mouse.click(onPicture);
  shown = program.showUntil("photo browser");
  EXPECT_NE(shown.find("photo browser 1 / 3 "), std::string::npos) << program.transcript();
  EXPECT_EQ(shown.find("zoom"), shown.find("zoom 1.00x")) << "at its own size (or still loading)\n" << shown;
  program.command("tap 完成");
  program.command("back");

  // The community's forum: a click on a thread's link opens it.
  program.command("tab 3");
  program.command("tap 论坛");
  const std::string forum = program.showUntil("\"兰维论坛\"\n");
  ASSERT_NE(forum.find("/bbs/discuz_login_api.php"), std::string::npos) << forum;
  ASSERT_NE(forum.find("\"兰维论坛\"\n"), std::string::npos) << "the forum has loaded\n" << program.transcript();
  const CGRect list = frameOfView(program.command("show frames"), "UIWebView");
  ASSERT_GT(list.size.height, 200) << program.transcript();
  // The second thread's title, on the page's list under its header.
  mouse.click({list.origin.x + 60, list.origin.y + 160});
  shown = program.showUntil("/bbs/thread.php?tid=");
  EXPECT_NE(shown.find("/bbs/thread.php?tid=2 \""), std::string::npos) << program.transcript();
}

}  // namespace
