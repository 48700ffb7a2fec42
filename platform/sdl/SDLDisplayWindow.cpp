// The desktop window module: an SDL window showing the frames the program
// draws and turning SDL's input into the program's display events. It reads
// SDL's queue only when the program asks (from its own run loop); SDL never
// runs a loop here.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display/DisplayModule.h"

namespace {

class SDLDisplayWindow : public DisplayWindow {
 public:
  ~SDLDisplayWindow() override {
    if (frame_) SDL_FreeSurface(frame_);
    if (window_) SDL_DestroyWindow(window_);
    // The window is the process's only use of SDL: SDL_Quit also lets go of the hints set in open(),
    // which quitting the video alone keeps until the process ends.
    SDL_Quit();
  }

  bool open(const DisplayWindowOptions& options, std::string& error) {
    // The terminal's signals stay the program's; the screen saver may run;
    // an input method shows its own candidate list.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The click that brings the window to the front acts, as in any desktop program (SDL would drop
    // a click that comes with the window's focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Frames go to the display server as images (shared memory where it can): no OpenGL, whose
    // software rasterizer would take seconds to load and a core's share to copy each frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no desktop display: ") + SDL_GetError();
      return false;
    }
    frameWidth_ = options.width;
    frameHeight_ = options.height;
    int width = frameWidth_, height = frameHeight_;
    fitToDesktop(width, height);
    // The person may resize it: the frame keeps its proportions, with bars beside it.
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
      error = std::string("the window could not be made: ") + SDL_GetError();
      return false;
    }
    // The frame shown, kept to show again whenever the desktop lost the window's pixels.
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, frameWidth_, frameHeight_, 32, SDL_PIXELFORMAT_RGB888);
    if (!frame_ || !SDL_GetWindowSurface(window_)) {
      error = std::string("the window cannot draw: ") + SDL_GetError();
      return false;
    }
    SDL_FillRect(frame_, nullptr, 0);
    SDL_StartTextInput();
    return true;
  }

  void present(const std::uint32_t* pixels, int stride, const DisplayRect* changed, int count) override {
    if (!pixels || !changed || count <= 0) return;
    std::vector<SDL_Rect> rects;
    rects.reserve(std::size_t(count));
    const SDL_Rect whole{0, 0, frameWidth_, frameHeight_};
    for (int i = 0; i < count; ++i) {
      const SDL_Rect asked{changed[i].x, changed[i].y, changed[i].width, changed[i].height};
      SDL_Rect rect;
      if (!SDL_IntersectRect(&asked, &whole, &rect)) continue;
      // Only the rows and columns that changed are copied into the frame kept.
      for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const auto* from = reinterpret_cast<const unsigned char*>(pixels) + std::size_t(y) * std::size_t(stride) +
                           std::size_t(rect.x) * 4;
        auto* to = static_cast<unsigned char*>(frame_->pixels) + std::size_t(y) * std::size_t(frame_->pitch) +
                   std::size_t(rect.x) * 4;
        std::memcpy(to, from, std::size_t(rect.w) * 4);
      }
      rects.push_back(rect);
    }
    if (rects.empty()) return;
    hasFrame_ = true;
    show(rects);
  }

  void setFrameSize(int width, int height) override {
    if (width <= 0 || height <= 0 || (width == frameWidth_ && height == frameHeight_)) return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!frame) return;
    SDL_FillRect(frame, nullptr, 0);
    // The window turns with the frame at the size it shows the frame now (as
    // large as fits the desktop).
    const SDL_Rect place = framePlace();
    const double zoom = frameWidth_ > 0 ? double(place.w) / frameWidth_ : 1;
    int windowWidth = std::max(1, int(std::lround(width * zoom))), windowHeight = std::max(1, int(std::lround(height * zoom)));
    fitToDesktop(windowWidth, windowHeight);
    SDL_FreeSurface(frame_);
    frame_ = frame;
    frameWidth_ = width;
    frameHeight_ = height;
    hasFrame_ = false;
    SDL_SetWindowSize(window_, windowWidth, windowHeight);
    // Turned, it stays on the desktop: moved in where it would reach past an edge.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      int x = 0, y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      const int inX = std::max(usable.x, std::min(x, usable.x + usable.w - windowWidth));
      const int inY = std::max(usable.y, std::min(y, usable.y + usable.h - windowHeight));
      if (inX != x || inY != y) SDL_SetWindowPosition(window_, inX, inY);
    }
  }

  void readEvents(const std::function<void(const DisplayEvent&)>& handler) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // Whether Shift is held, as of the event read (SDL's own state is that after the whole queue).
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) shiftHeld_ = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        shiftHeld_ = (SDL_GetModState() & KMOD_SHIFT) != 0;
      DisplayEvent out;
      switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT) continue;
          out.kind = e.type == SDL_MOUSEBUTTONDOWN ? DisplayEvent::Kind::PointerDown : DisplayEvent::Kind::PointerUp;
          // A press on a bar beside the frame presses nothing; a release there ends the press at the edge.
          if (!toFrame(e.button.x, e.button.y, out) && e.type == SDL_MOUSEBUTTONDOWN) continue;
          break;
        case SDL_MOUSEMOTION:
          if (!(e.motion.state & SDL_BUTTON_LMASK)) continue;
          out.kind = DisplayEvent::Kind::PointerMove;
          toFrame(e.motion.x, e.motion.y, out);
          break;
        case SDL_MOUSEWHEEL: {
          out.kind = DisplayEvent::Kind::Wheel;
          const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
          out.dx = flip * e.wheel.preciseX;
          out.dy = flip * e.wheel.preciseY;
          // Shift turns the wheel sideways, as desktop toolkits do: down (towards the person) to the right.
          if (shiftHeld_ && out.dx == 0) {
            out.dx = -out.dy;
            out.dy = 0;
          }
          int x = 0, y = 0;
          SDL_GetMouseState(&x, &y);
          if (!toFrame(x, y, out)) continue;
          break;
        }
        case SDL_TEXTINPUT:
          out.kind = DisplayEvent::Kind::Text;
          out.text = e.text.text;
          break;
        case SDL_TEXTEDITING:
          out.kind = DisplayEvent::Kind::Composition;
          out.text = e.edit.text;
          break;
        case SDL_TEXTEDITING_EXT:
          out.kind = DisplayEvent::Kind::Composition;
          if (e.editExt.text) {
            out.text = e.editExt.text;
            SDL_free(e.editExt.text);
          }
          break;
        case SDL_KEYDOWN:
          out.kind = DisplayEvent::Kind::Key;
          switch (e.key.keysym.sym) {
            case SDLK_BACKSPACE:
              out.key = DisplayEvent::Key::Backspace;
              break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
              out.key = DisplayEvent::Key::Return;
              break;
            case SDLK_ESCAPE:
              out.key = DisplayEvent::Key::Escape;
              break;
            case SDLK_TAB:
            case SDLK_KP_TAB:
              out.key = (e.key.keysym.mod & KMOD_SHIFT) ? DisplayEvent::Key::BackTab : DisplayEvent::Key::Tab;
              break;
            default:
              continue;
          }
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (closed_) continue;
            closed_ = true;
            out.kind = DisplayEvent::Kind::Close;
            break;
          }
          // The desktop lost the window's pixels (uncovered, resized): show the last frame again.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) show({});
          continue;
        case SDL_QUIT:
          if (closed_) continue;
          closed_ = true;
          out.kind = DisplayEvent::Kind::Close;
          break;
        default:
          continue;
      }
      handler(out);
    }
  }

  bool hasEvents() override {
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  int eventDescriptor() const override {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      return ConnectionNumber(info.info.x11.display);
    }
#endif
    return -1;
  }

  void setTextInputRect(int x, int y, int width, int height) override {
    const SDL_Rect place = framePlace();
    const double zoom = frameWidth_ > 0 ? double(place.w) / frameWidth_ : 1;
    SDL_Rect rect{place.x + int(x * zoom), place.y + int(y * zoom), int(width * zoom), int(height * zoom)};
    SDL_SetTextInputRect(&rect);
  }

  unsigned long nativeWindowId() const override {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
#endif
    return 0;
  }

 private:
  // Shrinks a window size to fit the desktop (less a title bar), keeping its proportions.
  static void fitToDesktop(int& width, int& height) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const int roomH = std::max(100, usable.h - 48);  // the title bar
    const double fit = std::min(1.0, std::min(double(usable.w) / width, double(roomH) / height));
    if (fit < 1.0) {
      width = std::max(1, int(width * fit));
      height = std::max(1, int(height * fit));
    }
  }

  // Where the frame shows in the window: as large as fits, in the frame's
  // proportions, in the middle (bars fill the rest).
  SDL_Rect framePlace() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0 || frameWidth_ <= 0 || frameHeight_ <= 0) return {0, 0, frameWidth_, frameHeight_};
    if (ww == frameWidth_ && wh == frameHeight_) return {0, 0, ww, wh};
    const double zoom = std::min(double(ww) / frameWidth_, double(wh) / frameHeight_);
    const int w = std::clamp(int(std::lround(frameWidth_ * zoom)), 1, ww);
    const int h = std::clamp(int(std::lround(frameHeight_ * zoom)), 1, wh);
    return {(ww - w) / 2, (wh - h) / 2, w, h};
  }

  // Sends the frame kept to the desktop: only the rectangles given when the
  // window shows the frame at its size, else (none given, or a frame shown
  // larger or smaller) the whole window, the bars beside the frame black.
  void show(const std::vector<SDL_Rect>& rects) {
    if (!hasFrame_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    SDL_Rect place = framePlace();
    if (place.w > surface->w || place.h > surface->h) place = {0, 0, surface->w, surface->h};
    const bool unscaled = place.w == frameWidth_ && place.h == frameHeight_;
    if (unscaled && !rects.empty()) {
      std::vector<SDL_Rect> moved;
      for (SDL_Rect rect : rects) {
        SDL_Rect to{rect.x + place.x, rect.y + place.y, rect.w, rect.h};
        SDL_BlitSurface(frame_, &rect, surface, &to);
        moved.push_back(to);
      }
      SDL_UpdateWindowSurfaceRects(window_, moved.data(), int(moved.size()));
      return;
    }
    if (place.x > 0 || place.y > 0 || place.w < surface->w || place.h < surface->h)
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (unscaled) {
      SDL_BlitSurface(frame_, nullptr, surface, &place);
    } else if (SDL_SoftStretchLinear(frame_, nullptr, surface, &place) != 0) {
      // Smoothly where the formats allow it: each window pixel mixes the frame pixels under it.
      SDL_BlitScaled(frame_, nullptr, surface, &place);
    }
    SDL_UpdateWindowSurface(window_);
  }

  // Window pixels to frame pixels; false when the point lies on a bar beside
  // the frame (the point is then put on the frame's nearest edge).
  bool toFrame(int x, int y, DisplayEvent& out) const {
    const SDL_Rect place = framePlace();
    if (place.w == frameWidth_ && place.h == frameHeight_) {
      out.x = x - place.x;
      out.y = y - place.y;
    } else {
      out.x = (x - place.x + 0.5) * frameWidth_ / place.w - 0.5;
      out.y = (y - place.y + 0.5) * frameHeight_ / place.h - 0.5;
    }
    const bool inside = x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
    out.x = std::clamp(out.x, 0.0, double(frameWidth_ - 1));
    out.y = std::clamp(out.y, 0.0, double(frameHeight_ - 1));
    return inside;
  }

  SDL_Window* window_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  int frameWidth_ = 0, frameHeight_ = 0;
  bool hasFrame_ = false;
  bool closed_ = false;
  bool shiftHeld_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DisplayWindow* orbenta_display_open(
    const DisplayWindowOptions* options, std::string* error) {
  if (!options || options->interfaceVersion != kDisplayInterfaceVersion) {
    if (error) *error = "the display module was built for another program";
    return nullptr;
  }
  if (options->width <= 0 || options->height <= 0) {
    if (error) *error = "the window has no size";
    return nullptr;
  }
  auto window = new SDLDisplayWindow();
  std::string why;
  if (!window->open(*options, why)) {
    delete window;
    if (error) *error = why;
    return nullptr;
  }
  return window;
}
