// The desktop window, on a display server of its own (a private Xvfb), with
// the screen at 320 × 568 points, scale 2 (640 × 1136 pixels):
//   click:  from a click put in at the display server (XTEST) to the window
//           showing its effect (a button over a table of 50 rows of text
//           that changes its colour; the work the click causes is
//           a few microseconds, the frame is the whole screen drawn again):
//           goal under 16 ms beyond the work, one frame at 60 Hz;
//   idle:   the process's CPU time while the window shows a still screen
//           for a few seconds (a 50-row table), as a share of one core:
//           goal under 1 %.
// The program's own window on its pages (idle, the QR scanner, the radio)
// has its goals in bench/window.sh.
// Measured (Release, pinned to two cores of a machine loaded 14-20 on 8
// cores, 3 runs): click to frame 4.3-4.9 ms on average, 10.5-12.8 ms at
// worst of 60; idle 0.05-0.07 % of a core, no frame sent.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "display/DesktopDisplay.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIColor.h"
#include "uikit/PrivateDisplay.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

// The display server's headers last: their macros would clash above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

double benchSteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double benchCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class Toggle : public UIResponder {
 public:
  void pressed() {
    on = !on;
    workStarted = benchSteadySeconds();
    if (view) view->setBackgroundColor(on ? UIColor::orangeColor() : UIColor::whiteColor());
    workEnded = benchSteadySeconds();
  }
  std::shared_ptr<UIView> view;
  bool on = false;
  double workStarted = 0, workEnded = 0;
};

class Rows : public NSObject, public UITableViewDataSource {
 public:
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 50; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                   const NSIndexPath& indexPath) override {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, "row");
    cell->textLabel()->setText("第 " + std::to_string(indexPath.row + 1) + " 条新闻");
    cell->detailTextLabel()->setText("兰维市 · 12 分钟前");
    return cell;
  }
};

// A window on the desktop whose screen is a list of 50 rows of text.
struct Stage {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::unique_ptr<DesktopDisplay> display;
  Display* x = nullptr;
  int originX = 0, originY = 0;

  bool open() {
    auto& loop = RunLoop::main();
    loop.resetForTesting();
    loop.useRealClock();
    UIApplication::resetForTesting();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 568), 2);
    root = std::make_shared<UIViewController>();
    root->view()->setBackgroundColor(UIColor::whiteColor());
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(root);
    auto table = std::make_shared<UITableView>(root->view()->bounds(), UITableViewStylePlain);
    table->setDataSource(rows);
    root->view()->addSubview(table);
    window->makeKeyAndVisible();
    std::string error;
    display = DesktopDisplay::open({}, &error);
    if (!display) return false;
    x = XOpenDisplay(nullptr);
    Window child = 0;
    XTranslateCoordinates(x, display->nativeWindowId(), DefaultRootWindow(x), 0, 0, &originX, &originY, &child);
    return loop.runUntil([&] { return display->framesShown() > 0; }, 10);
  }
  ~Stage() {
    display.reset();
    if (x) XCloseDisplay(x);
    window.reset();
    UIApplication::resetForTesting();
  }
};

void BM_ClickToWindowUpdated(benchmark::State& state) {
  Stage stage;
  if (!stage.open()) {
    state.SkipWithError("no window");
    return;
  }
  auto toggle = std::make_shared<Toggle>();
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  toggle->view = button;
  button->setFrame(CGRectMake(60, 200, 200, 100));
  button->addTarget_action_forControlEvents(toggle, &Toggle::pressed, UIControlEventTouchUpInside);
  stage.root->view()->addSubview(button);
  auto& loop = RunLoop::main();
  loop.runUntil([] { return false; }, 0.2);
  XTestFakeMotionEvent(stage.x, -1, stage.originX + 320, stage.originY + 500, CurrentTime);
  XSync(stage.x, False);
  double total = 0, beyond = 0, worst = 0;
  long clicks = 0;
  for (auto _ : state) {
    // Apart from the last frame by more than a frame interval, as a person's clicks are.
    loop.runUntil([] { return false; }, 0.03);
    const auto frames = stage.display->framesShown();
    const bool wasOn = toggle->on;
    const double sent = benchSteadySeconds();
    XTestFakeButtonEvent(stage.x, 1, True, CurrentTime);
    XTestFakeButtonEvent(stage.x, 1, False, CurrentTime);
    XFlush(stage.x);
    if (!loop.runUntil([&] { return toggle->on != wasOn && stage.display->framesShown() > frames; }, 5)) {
      state.SkipWithError("the click did not show");
      return;
    }
    const double latency = stage.display->lastFrameTime() - sent;
    const double work = toggle->workEnded - toggle->workStarted;
    state.SetIterationTime(latency);
    total += latency;
    beyond += latency - work;
    worst = std::max(worst, latency);
    ++clicks;
  }
  state.counters["click_to_frame_ms"] = clicks ? total / double(clicks) * 1000 : 0;
  state.counters["beyond_work_ms"] = clicks ? beyond / double(clicks) * 1000 : 0;
  state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_ClickToWindowUpdated)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_IdleWindowCpu(benchmark::State& state) {
  Stage stage;
  if (!stage.open()) {
    state.SkipWithError("no window");
    return;
  }
  auto& loop = RunLoop::main();
  loop.runUntil([] { return false; }, 0.5);
  for (auto _ : state) {
    const auto frames = stage.display->framesShown();
    const double cpu = benchCpuSeconds(), wall = benchSteadySeconds();
    loop.runUntil([] { return false; }, 3.0);
    const double share = (benchCpuSeconds() - cpu) / (benchSteadySeconds() - wall);
    state.counters["core_percent"] = share * 100;
    state.counters["frames_while_idle"] = double(stage.display->framesShown() - frames);
  }
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // A display server of the benchmark's own, whatever the desktop.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string scratch = Sandbox::makeTemporaryRoot();
  std::string error;
  if (!PrivateDisplay::begin(scratch, &error, "1024x1400x24") || !PrivateDisplay::finish(&error)) {
    std::fprintf(stderr, "no display server: %s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrivateDisplay::end();
  return 0;
}
