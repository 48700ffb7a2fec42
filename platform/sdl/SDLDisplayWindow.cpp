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
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open(const DisplayWindowOptions& options, std::string& error) {
    // The terminal's signals stay the program's; the screen saver may run;
    // an input method shows its own candidate list.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Frames go to the display server as images (shared memory where it can): no OpenGL, whose
    // software rasterizer would take seconds to load and a core's share to copy each frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no desktop display: ") + SDL_GetError();
      return false;
    }
    frameWidth_ = options.width;
    frameHeight_ = options.height;
    // A frame taller or wider than the desktop shows scaled down to fit it.
    int width = frameWidth_, height = frameHeight_;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      const int roomH = std::max(100, usable.h - 48);  // the title bar
      const double fit = std::min(1.0, std::min(double(usable.w) / width, double(roomH) / height));
      if (fit < 1.0) {
        width = std::max(1, int(width * fit));
        height = std::max(1, int(height * fit));
      }
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN);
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

  void readEvents(const std::function<void(const DisplayEvent&)>& handler) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      DisplayEvent out;
      switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT) continue;
          out.kind = e.type == SDL_MOUSEBUTTONDOWN ? DisplayEvent::Kind::PointerDown : DisplayEvent::Kind::PointerUp;
          toFrame(e.button.x, e.button.y, out);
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
          int x = 0, y = 0;
          SDL_GetMouseState(&x, &y);
          toFrame(x, y, out);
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
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const double sx = frameWidth_ > 0 ? double(ww) / frameWidth_ : 1,
                 sy = frameHeight_ > 0 ? double(wh) / frameHeight_ : 1;
    SDL_Rect rect{int(x * sx), int(y * sy), int(width * sx), int(height * sy)};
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
  // Sends the frame kept to the desktop: only the rectangles given when the
  // window shows the frame at its size, else (none given, or a window scaled
  // to fit the desktop) the whole window.
  void show(const std::vector<SDL_Rect>& rects) {
    if (!hasFrame_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (surface->w == frameWidth_ && surface->h == frameHeight_) {
      if (rects.empty()) {
        SDL_BlitSurface(frame_, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window_);
        return;
      }
      for (SDL_Rect rect : rects) {
        SDL_Rect to = rect;
        SDL_BlitSurface(frame_, &rect, surface, &to);
      }
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
      return;
    }
    // Scaled down to fit, smoothly: each window pixel mixes the frame pixels under it.
    if (SDL_SoftStretchLinear(frame_, nullptr, surface, nullptr) != 0)
      SDL_BlitScaled(frame_, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window_);
  }

  // Window pixels to frame pixels (they differ when the window is scaled to fit).
  void toFrame(int x, int y, DisplayEvent& out) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    out.x = ww > 0 ? (x + 0.5) * frameWidth_ / ww - 0.5 : x;
    out.y = wh > 0 ? (y + 0.5) * frameHeight_ / wh - 0.5 : y;
    if (ww == frameWidth_) out.x = x;
    if (wh == frameHeight_) out.y = y;
  }

  SDL_Window* window_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  int frameWidth_ = 0, frameHeight_ = 0;
  bool hasFrame_ = false;
  bool closed_ = false;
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
