#include "display/DesktopDisplay.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/DisplayModule.h"
#include "foundation/HelperLocator.h"
#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/RunLoop.h"
#include "foundation/RunLoopWork.h"
#include "graphics/CairoHandles.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

#ifndef ORBENTA_DISPLAY_MODULE
#define ORBENTA_DISPLAY_MODULE ""
#endif

namespace {

constexpr const char* kDisplayModuleName = "liborbenta_display.so";
// How often the window's input is read where the display connection cannot be watched.
constexpr double kDisplayPollInterval = 0.01;
// How often a screen with something moving by itself is drawn.
constexpr double kDisplayMovingFrameInterval = 1.0 / 30;

double displaySteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct DisplayModuleState {
  bool tried = false;
  OrbentaDisplayOpen open = nullptr;  // the module stays loaded for the life of the process
  std::string error;
};

DisplayModuleState& displayModuleState() {
  static auto* state = new DisplayModuleState();
  return *state;
}

OrbentaDisplayOpen displayModuleOpener(std::string& error) {
  auto& state = displayModuleState();
  if (state.tried) {
    error = state.error;
    return state.open;
  }
  state.tried = true;
  state.open = reinterpret_cast<OrbentaDisplayOpen>(LoadHelperModule(DesktopDisplay::modulePaths(),
                                                                     "the window module", kDisplayModuleName,
                                                                     "SDL 2: libsdl2-2.0-0", kDisplayOpenSymbol,
                                                                     &state.error));
  error = state.error;
  return state.open;
}

}  // namespace

// Watches the display connection from the main run loop (as one of its
// poll sources) and has the window's input read when something arrives.
class DesktopDisplay::Watcher : public RunLoopPollSource {
 public:
  Watcher(int descriptor, std::function<void()> onArrival) : descriptor_(descriptor), onArrival_(std::move(onArrival)) {
    RunLoop::main().addPollSource(this);
  }
  ~Watcher() override { RunLoop::main().removePollSource(this); }

  void prepare(std::vector<pollfd>& fds, std::chrono::steady_clock::time_point&) override {
    if (!ended_) fds.push_back({descriptor_, POLLIN, 0});
  }
  void dispatch(const pollfd* fds, std::size_t count) override {
    if (count == 0 || !fds[0].revents) return;
    // A connection that ended stays readable: its read reports it once.
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) ended_ = true;
    onArrival_();  // may end the display, and this watcher with it
  }

 private:
  int descriptor_;
  std::function<void()> onArrival_;
  bool ended_ = false;
};

std::vector<std::string> DesktopDisplay::modulePaths() {
  return HelperCandidates("ORBENTA_DISPLAY_MODULE", kDisplayModuleName, ORBENTA_DISPLAY_MODULE);
}

bool DesktopDisplay::desktopAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<DesktopDisplay> DesktopDisplay::open(const Options& options, std::string* error) {
  std::string why;
  auto fail = [&](std::string reason) -> std::unique_ptr<DesktopDisplay> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (!desktopAvailable()) return fail("there is no desktop display (DISPLAY is not set)");
  auto opener = displayModuleOpener(why);
  if (!opener) return fail(why);
  const auto screen = UIScreen::mainScreen();
  const double scale = screen->scale() > 0 ? screen->scale() : 1.0;
  const CGRect bounds = screen->bounds();
  DisplayWindowOptions windowOptions;
  windowOptions.title = options.title;
  windowOptions.width = static_cast<int>(std::ceil(bounds.size.width * scale - 1e-6));
  windowOptions.height = static_cast<int>(std::ceil(bounds.size.height * scale - 1e-6));
  if (windowOptions.width < 1 || windowOptions.height < 1 || windowOptions.width > 16384 ||
      windowOptions.height > 16384) {
    return fail("the screen has no size to show");
  }
  DisplayWindow* window = opener(&windowOptions, &why);
  if (!window) return fail(why.empty() ? "the window could not be opened" : why);
  return std::unique_ptr<DesktopDisplay>(
      new DesktopDisplay(options, window, windowOptions.width, windowOptions.height, scale));
}

DesktopDisplay::DesktopDisplay(Options options, DisplayWindow* window, int width, int height, double scale)
    : options_(std::move(options)), window_(window), width_(width), height_(height), scale_(scale) {
  drawn_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  shown_ = drawn_;
  if (options_.onEscape) input_.setEscapeHandler(options_.onEscape);
  auto& loop = RunLoop::main();
  seenWork_ = RunLoopWork::completedCount();
  const auto alive = alive_.weak();
  turnObserver_ = loop.addEndOfTurnObserver([this, alive] {
    if (alive) endOfTurn();
  });
  const int descriptor = window_->eventDescriptor();
  if (descriptor >= 0) {
    watcher_ = std::make_unique<Watcher>(descriptor, [this, alive] {
      // Read outside posted work, so the frame is asked for here when input
      // was handled. (Kept on the stack: handling may end the display.)
      const auto stillThere = alive;
      if (readInput() && stillThere) frameWanted_ = true;
    });
  } else {
    poll_ = NSTimer::scheduledTimer(
        kDisplayPollInterval, true,
        [this, alive](NSTimer&) {
          if (alive) readEvents();
        },
        RunLoopMode::Common);
  }
  // The first frame and whatever input came with the window, on the next turn.
  loop.post([this, alive] {
    if (alive) readEvents();
  });
}

DesktopDisplay::~DesktopDisplay() {
  alive_.end();
  watcher_.reset();
  if (catchUp_) catchUp_->invalidate();
  if (frameClock_) frameClock_->invalidate();
  if (poll_) poll_->invalidate();
}

unsigned long DesktopDisplay::nativeWindowId() const { return window_->nativeWindowId(); }

void DesktopDisplay::readEvents() {
  if (!readInput()) ++idleReads_;
}

bool DesktopDisplay::readInput() {
  bool handled = false;
  window_->readEvents([&](const DisplayEvent& event) {
    handled = true;
    handle(event);
  });
  return handled;
}

void DesktopDisplay::handle(const DisplayEvent& event) {
  const CGPoint point = screenPoint(event.x, event.y);
  switch (event.kind) {
    case DisplayEvent::Kind::PointerDown:
      input_.pointerDown(point);
      break;
    case DisplayEvent::Kind::PointerMove:
      input_.pointerMove(point);
      break;
    case DisplayEvent::Kind::PointerUp:
      input_.pointerUp(point);
      break;
    case DisplayEvent::Kind::Wheel:
      input_.wheel(point, event.dx, event.dy);
      break;
    case DisplayEvent::Kind::Text:
      input_.typeText(event.text);
      break;
    case DisplayEvent::Kind::Composition:
      input_.setComposedText(event.text);
      break;
    case DisplayEvent::Kind::Key:
      if (event.key == DisplayEvent::Key::Backspace)
        input_.backspace();
      else if (event.key == DisplayEvent::Key::Return)
        input_.pressReturn();
      else if (event.key == DisplayEvent::Key::Escape)
        input_.escape();
      else if (event.key == DisplayEvent::Key::Tab || event.key == DisplayEvent::Key::BackTab)
        input_.tab(event.key == DisplayEvent::Key::BackTab);
      break;
    case DisplayEvent::Kind::Close:
      closeWindow();
      break;
  }
}

void DesktopDisplay::closeWindow() {
  if (options_.onClose) {
    options_.onClose();
    return;
  }
  auto application = UIApplication::sharedApplication();
  application->resignActive();
  application->enterBackground();
  application->terminate();
  RunLoop::main().stop();
}

void DesktopDisplay::endOfTurn() {
  auto& loop = RunLoop::main();
  const std::uint64_t work = RunLoopWork::completedCount();
  // A turn that only read no input and ticked the frame clock changed
  // nothing but what moves by itself.
  if (work - seenWork_ > idleReads_ + clockTicks_ + catchUps_)
    frameWanted_ = true;
  else if (clockTicks_ > 0)
    movingWanted_ = true;
  seenWork_ = work;
  idleReads_ = 0;
  clockTicks_ = 0;
  catchUps_ = 0;
  if (!frameWanted_ && !movingWanted_) return;
  const double wait =
      lastFrameTime_ < 0 ? 0 : options_.minimumFrameInterval - (displaySteadySeconds() - lastFrameTime_);
  if (wait > 0) {
    // Drawn on the turn this timer makes, one frame interval after the last.
    if (!catchUp_ || !catchUp_->isValid()) {
      catchUp_ = loop.dispatchAfter(wait, [this, alive = alive_.weak()] {
        if (alive) ++catchUps_;
      });
      // The window's own pacing: nothing the application waits on.
      catchUp_->markRecurring();
    }
    return;
  }
  if (frameWanted_) {
    redraw();
  } else {
    drawFrame(true);
  }
}

bool DesktopDisplay::redraw() { return drawFrame(false); }

int DesktopDisplay::coveringQuarterTurn() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  auto covers = [&](const UIView& view, const CGPoint& origin) {
    if (view.isHidden() || view.alpha() < 0.01) return false;
    const CGRect frame = view.frame();
    const double slack = 0.5;
    return frame.origin.x + origin.x <= CGRectGetMinX(screen) + slack &&
           frame.origin.y + origin.y <= CGRectGetMinY(screen) + slack &&
           CGRectGetMaxX(frame) + origin.x >= CGRectGetMaxX(screen) - slack &&
           CGRectGetMaxY(frame) + origin.y >= CGRectGetMaxY(screen) - slack;
  };
  auto quarter = [](const CGAffineTransform& t) {
    const double angle = std::atan2(t.b, t.a);
    if (std::abs(angle - M_PI / 2) < 0.01) return 1;
    if (std::abs(angle + M_PI / 2) < 0.01) return -1;
    return 0;
  };
  // Windows and their views in the order they are drawn: the last that
  // covers the screen and is turned, or upright and opaque, decides.
  auto opaque = [](const UIView& view) {
    return view.alpha() >= 0.99 && view.backgroundColor() && view.backgroundColor()->alpha() >= 0.99;
  };
  std::vector<std::shared_ptr<UIWindow>> windows;
  for (auto& window : UIApplication::sharedApplication()->windows()) {
    if (!window->isHidden() && window->alpha() >= 0.01) windows.push_back(window);
  }
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  int turn = 0;
  for (const auto& window : windows) {
    if (covers(*window, {0, 0}) && (quarter(window->transform()) != 0 || opaque(*window)))
      turn = quarter(window->transform());
    const CGPoint origin = window->frame().origin;
    for (const auto& view : window->subviews()) {
      if (!covers(*view, origin)) continue;
      if (const int turned = quarter(view->transform()); turned != 0 || opaque(*view)) turn = turned;
    }
  }
  return turn;
}

void DesktopDisplay::setTurn(int turn) {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const int upright[2] = {static_cast<int>(std::ceil(bounds.size.width * scale_ - 1e-6)),
                          static_cast<int>(std::ceil(bounds.size.height * scale_ - 1e-6))};
  turn_ = turn;
  width_ = turn == 0 ? upright[0] : upright[1];
  height_ = turn == 0 ? upright[1] : upright[0];
  drawn_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  shown_ = drawn_;
  movingRects_.clear();
  sendWhole_ = true;
  window_->setFrameSize(width_, height_);
}

CGPoint DesktopDisplay::screenPoint(double x, double y) const {
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const double u = x / scale_, v = y / scale_;
  if (turn_ > 0) return {screen.width - v, u};
  if (turn_ < 0) return {v, screen.height - u};
  return {u, v};
}

CGRect DesktopDisplay::frameRect(const CGRect& rect) const {
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  CGRect turned = rect;
  if (turn_ > 0) {
    turned = CGRectMake(rect.origin.y, screen.width - CGRectGetMaxX(rect), rect.size.height, rect.size.width);
  } else if (turn_ < 0) {
    turned = CGRectMake(screen.height - CGRectGetMaxY(rect), rect.origin.x, rect.size.height, rect.size.width);
  }
  return CGRectMake(turned.origin.x * scale_, turned.origin.y * scale_, turned.size.width * scale_,
                    turned.size.height * scale_);
}

bool DesktopDisplay::drawFrame(bool onlyMoving) {
  // The frame turns with a view turned a quarter over the whole screen, and is then drawn whole.
  if (const int turn = coveringQuarterTurn(); turn != turn_) setTurn(turn);
  // Only what moves is drawn again, within where it was drawn last (it stays
  // there), over the frame shown; anything else changed draws everything.
  std::vector<CGRect> clips;
  if (onlyMoving && !sendWhole_ && !movingRects_.empty()) {
    for (const CGRect& rect : movingRects_) {
      const double left = std::clamp(std::floor(CGRectGetMinX(rect)) - 1, 0.0, double(width_));
      const double top = std::clamp(std::floor(CGRectGetMinY(rect)) - 1, 0.0, double(height_));
      const double right = std::clamp(std::ceil(CGRectGetMaxX(rect)) + 1, 0.0, double(width_));
      const double bottom = std::clamp(std::ceil(CGRectGetMaxY(rect)) + 1, 0.0, double(height_));
      clips.push_back(CGRectMake(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)));
    }
  }
  // The frame being drawn equals the frame shown before it starts (see below),
  // so a frame drawn in part needs nothing copied first.
  onlyMoving = std::any_of(clips.begin(), clips.end(), [](const CGRect& clip) { return !CGRectIsEmpty(clip); });
  frameWanted_ = false;
  movingWanted_ = false;
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  {
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(drawn_.data()),
                                                                CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4));
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (auto& window : UIApplication::sharedApplication()->windows()) {
      if (!window->isHidden() && window->alpha() >= 0.01) windows.push_back(window);
    }
    // Each part is drawn on its own, so what is drawn (and every group
    // surface cairo makes for it) follows that part's size, not the span
    // between two parts far apart.
    std::vector<CGRect> parts;
    if (onlyMoving) {
      for (const CGRect& clip : clips)
        if (!CGRectIsEmpty(clip)) parts.push_back(clip);
    } else {
      parts.push_back(CGRectMake(0, 0, width_, height_));
    }
    for (const CGRect& part : parts) {
      CairoContextPtr cr(cairo_create(surface.get()));
      if (onlyMoving) {
        cairo_rectangle(cr.get(), part.origin.x, part.origin.y, part.size.width, part.size.height);
        cairo_clip(cr.get());
      }
      cairo_set_source_rgb(cr.get(), 0, 0, 0);
      cairo_paint(cr.get());
      cairo_scale(cr.get(), scale_, scale_);
      if (turn_ != 0) {
        // The screen turned back a quarter: a point (x, y) shows at (y, W - x)
        // when the view covering it is turned clockwise, at (H - y, x) when
        // it is turned the other way.
        cairo_matrix_t back;
        if (turn_ > 0)
          cairo_matrix_init(&back, 0, -1, 1, 0, 0, bounds.size.width);
        else
          cairo_matrix_init(&back, 0, 1, -1, 0, bounds.size.height, 0);
        cairo_transform(cr.get(), &back);
      }
      ViewRenderer::drawScreen(windows, bounds, cr.get());
      drawComposition(cr.get());
    }
    cairo_surface_flush(surface.get());
  }
  const auto moving = ViewRenderer::lastScreenMovingRects();
  if (onlyMoving) {
    // Each moving thing stays where it was drawn last; one that went elsewhere draws everything again.
    bool within = moving.size() == clips.size();
    const CGRect frame = CGRectMake(0, 0, width_, height_);
    for (std::size_t i = 0; within && i < moving.size(); ++i) {
      const CGRect shown = CGRectIntersection(moving[i], frame);
      within = CGRectIsEmpty(shown) ||
               (CGRectGetMinX(shown) >= CGRectGetMinX(clips[i]) && CGRectGetMinY(shown) >= CGRectGetMinY(clips[i]) &&
                CGRectGetMaxX(shown) <= CGRectGetMaxX(clips[i]) && CGRectGetMaxY(shown) <= CGRectGetMaxY(clips[i]));
    }
    if (!within) {
      movingRects_ = moving;
      return drawFrame(false);
    }
  }
  movingRects_ = moving;
  // Something moving by itself (a frame animation, a turning picture) is
  // drawn again on the ticks of a frame clock while it moves. The clock
  // repeats, so the application is not held as busy by it.
  if (ViewRenderer::lastScreenMoves()) {
    if (!frameClock_ || !frameClock_->isValid()) {
      frameClock_ = NSTimer::scheduledTimer(
          kDisplayMovingFrameInterval, true,
          [this, alive = alive_.weak()](NSTimer&) {
            if (alive) ++clockTicks_;
          },
          RunLoopMode::Common);
    }
  } else if (frameClock_) {
    frameClock_->invalidate();
    frameClock_.reset();
  }
  // The editing field's place, for an input method's candidates.
  int inputRect[4] = {0, 0, 0, 0};
  if (auto edited = ScreenInput::editedView(); edited && edited->window()) {
    const auto window = edited->window();
    CGRect rect = edited->convertRect_toView(edited->bounds(), nullptr);
    rect.origin.x += window->frame().origin.x;
    rect.origin.y += window->frame().origin.y;
    rect = frameRect(rect);
    inputRect[0] = int(rect.origin.x);
    inputRect[1] = int(rect.origin.y);
    inputRect[2] = int(rect.size.width);
    inputRect[3] = int(rect.size.height);
  }
  if (!std::equal(std::begin(inputRect), std::end(inputRect), std::begin(inputRect_))) {
    std::copy(std::begin(inputRect), std::end(inputRect), std::begin(inputRect_));
    window_->setTextInputRect(inputRect[0], inputRect[1], inputRect[2], inputRect[3]);
  }
  // Only what differs from the frame shown is sent, and only within where it was drawn.
  std::vector<DisplayRect> changed;
  if (sendWhole_) {
    changed.push_back({0, 0, width_, height_});
  } else if (onlyMoving) {
    for (const CGRect& clip : clips) {
      DisplayRect within{int(clip.origin.x), int(clip.origin.y), int(clip.size.width), int(clip.size.height)};
      if (changedWithin(within)) changed.push_back(within);
    }
  } else if (DisplayRect whole{0, 0, width_, height_}; changedWithin(whole)) {
    changed.push_back(whole);
  }
  if (changed.empty()) return false;
  window_->present(drawn_.data(), width_ * 4, changed.data(), int(changed.size()));
  // The frame shown takes the changes, so both are equal again.
  lastChanges_.clear();
  for (const DisplayRect& rect : changed) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(rect.x);
      std::copy_n(drawn_.begin() + std::ptrdiff_t(at), rect.width, shown_.begin() + std::ptrdiff_t(at));
    }
    pixelsSent_ += std::uint64_t(rect.width) * std::uint64_t(rect.height);
    lastChanges_.push_back(CGRectMake(rect.x, rect.y, rect.width, rect.height));
  }
  sendWhole_ = false;
  ++framesShown_;
  if (onlyMoving) ++framesDrawnInPart_;
  lastFrameTime_ = displaySteadySeconds();
  // Input the display connection took in while the frame went out is read on the next turn.
  if (window_->hasEvents()) {
    RunLoop::main().post([this, alive = alive_.weak()] {
      if (alive) readEvents();
    });
  }
  return true;
}

bool DesktopDisplay::changedWithin(DisplayRect& rect) const {
  const int left = std::clamp(rect.x, 0, width_), right = std::clamp(rect.x + rect.width, left, width_);
  const int top = std::clamp(rect.y, 0, height_), bottom = std::clamp(rect.y + rect.height, top, height_);
  if (left == right) return false;
  const std::size_t span = std::size_t(right - left) * sizeof(std::uint32_t);
  auto row = [&](const std::vector<std::uint32_t>& frame, int y) {
    return frame.data() + std::size_t(y) * std::size_t(width_) + std::size_t(left);
  };
  // The first and last rows that differ, then the columns between which they differ.
  int first = top;
  while (first < bottom && std::memcmp(row(drawn_, first), row(shown_, first), span) == 0) ++first;
  if (first == bottom) return false;
  int last = bottom - 1;
  while (last > first && std::memcmp(row(drawn_, last), row(shown_, last), span) == 0) --last;
  int from = right - left, to = 0;
  for (int y = first; y <= last; ++y) {
    const std::uint32_t* a = row(drawn_, y);
    const std::uint32_t* b = row(shown_, y);
    for (int x = 0; x < from; ++x) {
      if (a[x] != b[x]) {
        from = x;
        break;
      }
    }
    for (int x = right - left - 1; x >= to && x >= from; --x) {
      if (a[x] != b[x]) {
        to = x + 1;
        break;
      }
    }
  }
  rect = {left + from, first, std::max(0, to - from), last - first + 1};
  return rect.width > 0;
}

void DesktopDisplay::drawComposition(void* cairo) {
  const std::string& text = input_.composedText();
  if (text.empty()) return;
  auto edited = ScreenInput::editedView();
  if (!edited || !edited->window()) return;
  const auto window = edited->window();
  CGRect rect = edited->convertRect_toView(edited->bounds(), nullptr);
  rect.origin.x += window->frame().origin.x;
  rect.origin.y += window->frame().origin.y;
  // The text being composed, underlined in a box just under the field.
  auto label = std::make_shared<UILabel>();
  label->setText(text);
  label->setFont(UIFont::systemFontOfSize(17));
  label->setBackgroundColor(UIColor::whiteColor());
  label->sizeToFit();
  const CGSize size = label->frame().size;
  const double width = size.width + 8;
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const double x = std::clamp(rect.origin.x, 0.0, std::max(0.0, screen.width - width));
  const double y = std::min(CGRectGetMaxY(rect), screen.height - size.height - 4);
  label->setFrame(CGRectMake(x, y, width, size.height + 4));
  label->setTextAlignment(NSTextAlignmentCenter);
  auto* cr = static_cast<cairo_t*>(cairo);
  ViewRenderer::drawView(*label, cr);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0.48, 1);
  cairo_rectangle(cr, x + 4, y + size.height + 1, width - 8, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}
