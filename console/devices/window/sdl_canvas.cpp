#include "devices/window/sdl_canvas.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/palette.hpp"
#include "devices/window/screen_fit.hpp"
#include "devices/window/x11_watch.hpp"

namespace symulacje {
namespace {

void quit_video() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// Standard error for the scope's length goes nowhere: the libraries under
// SDL (Xlib, libwayland) print their own complaints there while a display
// is opened, over the user's screen; the run says what failed itself.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// How many times 640x480 fits comfortably on the screen, to start with a
// window neither tiny on a large screen nor past the edges of a small one.
int starting_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int scale =
      std::min(usable.w * 9 / 10 / SdlCanvas::kMinimumWidth, usable.h * 9 / 10 / SdlCanvas::kMinimumHeight);
  return std::max(1, scale);
}

}  // namespace

SdlCanvas::SdlCanvas(const std::string& title) {
  const auto value = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
  };
  const std::string x_display = value("DISPLAY"), wayland_display = value("WAYLAND_DISPLAY");
  const bool driver_chosen = !value("SDL_VIDEODRIVER").empty();
  // Nothing to connect to: SDL would try every driver in turn, and the
  // Wayland library complains on standard error before SDL gives up.
  if (!driver_chosen && x_display.empty() && wayland_display.empty())
    throw NoDisplay("no X11 or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  // Only the drivers whose display is named are tried, so that a display
  // that cannot be opened is said as such and no other driver talks.
  if (!driver_chosen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x_display.empty() ? "wayland" : wayland_display.empty() ? "x11" : "x11,wayland");
  // SDL's own messages would go to standard error, over the user's screen.
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  x11_watch::prepare();
  // The program's own signal handling stays in charge of Ctrl-C and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A window among others: no request to suspend the desktop's compositor.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 640x480 picture in 16 colours needs no graphics card: drawn into the
  // window's own surface in memory and handed to the display a changed
  // rectangle at a time, the window opens in a few milliseconds, a blinking
  // cursor costs a cell, and a remote display gets no more than changed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::optional<QuietStandardError> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (driver_chosen) throw NoDisplay(std::string("no display: ") + SDL_GetError());
    std::string named;
    if (!x_display.empty()) named = "the X display '" + x_display + "' (DISPLAY)";
    if (!wayland_display.empty())
      named += (named.empty() ? "" : " nor ") + ("the Wayland display '" + wayland_display + "' (WAYLAND_DISPLAY)");
    throw NoDisplay("cannot open " + named);
  }
  // Told to use another driver, SDL may settle for one that draws nowhere.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
    const std::string name = driver ? driver : "none";
    quit_video();
    throw NoDisplay("no X11 or Wayland display (SDL video driver: " + name + ")");
  }
  display_name_ = std::strcmp(driver, "x11") == 0 ? x_display : wayland_display;
  const int scale = starting_scale();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kMinimumWidth * scale,
                             kMinimumHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    const std::string error = SDL_GetError();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    quit_video();
    throw NoDisplay("cannot open a window: " + error);
  }
  quiet.reset();
  x11_watch::watch(window_);
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_StartTextInput();
  paint({}, true);
  check();
}

SdlCanvas::~SdlCanvas() {
  x11_watch::forget(window_);
  // Nothing can be asked of a display that is gone; what SDL holds for it
  // stays until the process ends.
  if (x11_watch::display_lost()) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  // SDL's video stays up until the process ends: quitting it would unload
  // the X libraries SDL opened, which keep memory of their own for the
  // process's life, only for the next window to load them again.
}

void SdlCanvas::check() {
  if (x11_watch::display_lost())
    throw DeviceError(DeviceError::Kind::Output, "the display " + display_name_ + " went away");
  if (x11_watch::window_destroyed(window_)) close_requested_ = true;
}

void SdlCanvas::show(const std::uint8_t* colours, int width, int height) {
  check();
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width != shown_width_ || height != shown_height_) {
    shown_.assign(colours, colours + size);
    shown_width_ = width;
    shown_height_ = height;
    stale_ = true;
  }
  // The rows that differ, and within them the columns.
  Area changed{width, height, 0, 0};
  int last_x = -1, last_y = -1;
  for (int y = 0; y < height && !stale_; ++y) {
    const std::uint8_t* now = colours + static_cast<std::ptrdiff_t>(y) * width;
    std::uint8_t* was = shown_.data() + static_cast<std::ptrdiff_t>(y) * width;
    if (std::memcmp(now, was, static_cast<std::size_t>(width)) == 0) continue;
    int first = 0, last = width - 1;
    while (now[first] == was[first]) ++first;
    while (now[last] == was[last]) --last;
    changed.x = std::min(changed.x, first);
    changed.y = std::min(changed.y, y);
    last_x = std::max(last_x, last);
    last_y = y;
    std::memcpy(was + first, now + first, static_cast<std::size_t>(last - first + 1));
  }
  if (stale_) {
    std::memcpy(shown_.data(), colours, size);
    paint({}, true);
  } else if (last_y >= 0) {
    changed.width = last_x - changed.x + 1;
    changed.height = last_y - changed.y + 1;
    paint(changed, false);
  }
  check();
}

void SdlCanvas::paint(const Area& area, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // nothing to draw into this time; the next expose draws
  const ScreenFit fit = fit_picture(surface->w, surface->h, std::max(shown_width_, 1), std::max(shown_height_, 1));
  Area picture = whole ? Area{0, 0, shown_width_, shown_height_} : area;
  SDL_Rect target{fit.x + picture.x * fit.scale, fit.y + picture.y * fit.scale, picture.width * fit.scale,
                  picture.height * fit.scale};
  // Cut at the window's edges: a window smaller than the picture shows its top-left part.
  target.w = std::max(0, std::min(target.w, surface->w - target.x));
  target.h = std::max(0, std::min(target.h, surface->h - target.y));
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (target.w > 0 && target.h > 0 && !shown_.empty()) {
    // The scaled rows are made in a surface of our own, then copied in: SDL
    // converts to whatever the window's surface holds.
    SDL_Surface* rows = SDL_CreateRGBSurfaceWithFormat(0, target.w, fit.scale, 32, SDL_PIXELFORMAT_ARGB8888);
    if (rows != nullptr) {
      std::array<Uint32, 16> argb{};
      for (std::size_t i = 0; i < 16; ++i)
        argb[i] = SDL_MapRGB(rows->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
      for (int y = picture.y; y < picture.y + picture.height; ++y) {
        const int top = fit.y + y * fit.scale;
        if (top >= surface->h) break;
        const std::uint8_t* in = shown_.data() + static_cast<std::ptrdiff_t>(y) * shown_width_ + picture.x;
        for (int r = 0; r < fit.scale; ++r) {
          auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(rows->pixels) + r * rows->pitch);
          for (int x = 0; x < target.w; ++x) out[x] = argb[in[x / fit.scale] & 0x0F];
        }
        SDL_Rect from{0, 0, target.w, std::min(fit.scale, surface->h - top)};
        SDL_Rect to{target.x, top, from.w, from.h};
        SDL_BlitSurface(rows, &from, surface, &to);
      }
      SDL_FreeSurface(rows);
    }
  }
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    stale_ = false;
  } else if (target.w > 0 && target.h > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &target, 1);
  }
  ++repaints_;
}

void SdlCanvas::hide() {
  SDL_HideWindow(window_);
  pump_discarding();
}

void SdlCanvas::reveal() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Anything typed at the window before it went away was meant for it then.
  pump_discarding();
  paint({}, true);
  check();
}

void SdlCanvas::pump_discarding() {
  std::deque<WindowKey> ignored;
  pump(ignored);
}

void SdlCanvas::handle(const SDL_Event& event, std::deque<WindowKey>& keys) {
  switch (event.type) {
    case SDL_QUIT: close_requested_ = true; break;
    case SDL_SYSWMEVENT:
      if (auto key = x11_watch::take_event(event)) keys.push_back(*key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: close_requested_ = true; break;
        // A new size needs the window's surface anew, and all of it drawn.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: paint({}, true); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      if (auto key = translate_key_press(event.key.keysym.sym, event.key.keysym.mod)) keys.push_back(*key);
      break;
    case SDL_TEXTINPUT:
      for (const WindowKey& key : translate_text(event.text.text)) keys.push_back(key);
      break;
    default: break;
  }
}

void SdlCanvas::pump(std::deque<WindowKey>& keys) {
  check();
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, keys);
  check();
}

int SdlCanvas::event_fd() const { return x11_watch::connection_fd(window_); }

void SdlCanvas::wait(std::deque<WindowKey>& keys, int timeout_ms) {
  check();
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::max(1, timeout_ms))) handle(event, keys);
  pump(keys);
}

}  // namespace symulacje
