#include "devices/platform/sdl_window.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/palette.hpp"
#include "devices/platform/display_probe.hpp"
#include "devices/platform/screen_fit.hpp"
#include "devices/platform/window_icon.hpp"
#include "devices/platform/x11_watch.hpp"
#include "devices/sources/window_keys.hpp"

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

// Every window of every program is of one class, the desktop entry's
// StartupWMClass, so that a dock ties them to the launcher. SDL takes the
// class from the environment only, when its video starts (else it is the
// executable's name); one the user chose stays.
void name_the_windows() {
  ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
}

// The desktop entry's icon, for the window's title bar and task list.
void set_icon(SDL_Window* window) {
  const WindowIcon icon = window_icon();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, WindowIcon::kSize, WindowIcon::kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  for (int y = 0; y < WindowIcon::kSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < WindowIcon::kSize; ++x) {
      const std::uint8_t colour = icon.at(x, y);
      if (colour == WindowIcon::kClear) {
        row[x] = 0;
        continue;
      }
      const Rgb& rgb = kPalette[static_cast<std::size_t>(colour)];
      row[x] = 0xFF000000u | static_cast<std::uint32_t>(rgb.r) << 16 | static_cast<std::uint32_t>(rgb.g) << 8 | rgb.b;
    }
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// How long a display may take to answer when first connected to.
constexpr auto kDisplayPatience = std::chrono::seconds(5);

std::string join(const std::vector<std::string>& words, const char* between) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : between) + word;
  return joined;
}

// What is said of the displays in `drivers` that did not answer.
template <class Named>
std::string not_answering(const std::vector<std::string>& drivers, const Named& named) {
  const std::string patience = std::to_string(kDisplayPatience.count()) + " s";
  if (drivers.size() == 1) return named(drivers[0]) + " did not answer within " + patience;
  return "neither " + named(drivers[0]) + " nor " + named(drivers[1]) + " answered within " + patience;
}

// How many times 640x480 fits comfortably on the screen, to start with a
// window neither tiny on a large screen nor past the edges of a small one.
int starting_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int scale =
      std::min(usable.w * 9 / 10 / SdlWindow::kMinimumWidth, usable.h * 9 / 10 / SdlWindow::kMinimumHeight);
  return std::max(1, scale);
}

}  // namespace

SdlWindow::SdlWindow(const std::string& title, const Surroundings& surroundings) {
  const std::string x_display = surroundings.display.value_or("");
  const std::string wayland_display = surroundings.wayland_display.value_or("");
  const bool driver_chosen = set(surroundings.video_driver);
  // Nothing to connect to: SDL would try every driver in turn, and the
  // Wayland library complains on standard error before SDL gives up.
  if (!driver_chosen && x_display.empty() && wayland_display.empty())
    throw NoDisplay("no X11 or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  // Only the drivers whose display is named are tried, so that a display
  // that cannot be opened is said as such and no other driver talks.
  std::vector<std::string> drivers;
  if (driver_chosen) {
    drivers.push_back(*surroundings.video_driver);
  } else {
    if (!x_display.empty()) drivers.emplace_back("x11");
    if (!wayland_display.empty()) drivers.emplace_back("wayland");
  }
  const auto named = [&](const std::string& driver) {
    if (driver == "x11") return "the X display '" + x_display + "' (DISPLAY)";
    if (driver == "wayland") return "the Wayland display '" + wayland_display + "' (WAYLAND_DISPLAY)";
    return "the display of the SDL video driver '" + driver + "' (SDL_VIDEODRIVER)";
  };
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
  name_the_windows();
  // A display that takes the connection and never answers would hold the
  // run inside SDL for good: the first connection is tried in a child
  // first, and a display silent there is one this run cannot have.
  std::vector<std::string> silent;
  std::optional<display_probe::Probe> probe;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    probe.emplace(drivers, kDisplayPatience);
    std::vector<std::string> answering;
    for (std::size_t i = 0; i < drivers.size(); ++i)
      (probe->answers()[i] == display_probe::Answer::Silent ? silent : answering).push_back(drivers[i]);
    if (answering.empty()) throw SilentDisplay(not_answering(silent, named));
    drivers = answering;
  }
  if (!driver_chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, join(drivers, ",").c_str());
  std::optional<QuietStandardError> quiet(std::in_place);
  const int opened = SDL_InitSubSystem(SDL_INIT_VIDEO);
  probe.reset();
  if (opened != 0) {
    std::string why = driver_chosen ? std::string("no display: ") + SDL_GetError() : "cannot open " + named(drivers[0]);
    if (!driver_chosen && drivers.size() > 1) why += " nor " + named(drivers[1]);
    if (!silent.empty()) why += "; " + not_answering(silent, named);
    throw NoDisplay(why);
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
  set_icon(window_);
  x11_watch::watch(window_);
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_StartTextInput();
  paint({}, true);
  check();
}

void SdlWindow::close() {
  if (window_ == nullptr) return;
  SDL_Window* const window = std::exchange(window_, nullptr);
  x11_watch::forget(window);
  // Nothing can be asked of a display that is gone; what SDL holds for it
  // stays until the process ends.
  if (x11_watch::display_lost()) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(window);
  // SDL's video stays up until the process ends: quitting it would unload
  // the X libraries SDL opened, which keep memory of their own for the
  // process's life, only for the next window to load them again.
}

void SdlWindow::check() {
  if (x11_watch::display_lost())
    throw DeviceError(DeviceError::Kind::Output, "the display " + display_name_ + " went away");
  if (x11_watch::window_destroyed(window_)) close_requested_ = true;
}

void SdlWindow::show(const Picture& picture, const Area& area) {
  if (window_ == nullptr) return;
  check();
  if (picture.width != picture_.width || picture.height != picture_.height) stale_ = true;
  picture_ = picture;
  if (stale_) {
    paint({}, true);
  } else if (area.width > 0 && area.height > 0) {
    paint(area, false);
  }
  check();
}

void SdlWindow::paint(const Area& area, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // nothing to draw into this time; the next expose draws
  const ScreenFit fit = fit_picture(surface->w, surface->h, std::max(picture_.width, 1), std::max(picture_.height, 1));
  Area picture = whole ? Area{0, 0, picture_.width, picture_.height} : area;
  SDL_Rect target{fit.x + picture.x * fit.scale, fit.y + picture.y * fit.scale, picture.width * fit.scale,
                  picture.height * fit.scale};
  // Cut at the window's edges: a window smaller than the picture shows its top-left part.
  target.w = std::max(0, std::min(target.w, surface->w - target.x));
  target.h = std::max(0, std::min(target.h, surface->h - target.y));
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (target.w > 0 && target.h > 0 && picture_.colours != nullptr) {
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
        const std::uint8_t* in = picture_.colours + static_cast<std::ptrdiff_t>(y) * picture_.width + picture.x;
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

void SdlWindow::hide() {
  if (window_ == nullptr) return;
  SDL_HideWindow(window_);
  pump_discarding();
}

void SdlWindow::reveal() {
  if (window_ == nullptr) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Anything typed at the window before it went away was meant for it then.
  pump_discarding();
  paint({}, true);
  check();
}

void SdlWindow::pump_discarding() {
  std::deque<Key> ignored;
  pump(ignored);
}

void SdlWindow::handle(const SDL_Event& event, std::deque<Key>& keys) {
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
      for (const Key& key : translate_text(event.text.text)) keys.push_back(key);
      break;
    default: break;
  }
}

void SdlWindow::pump(std::deque<Key>& keys) {
  if (window_ == nullptr) return;
  check();
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, keys);
  check();
}

int SdlWindow::event_fd() const { return x11_watch::connection_fd(window_); }

void SdlWindow::wait(std::deque<Key>& keys, int timeout_ms) {
  if (window_ == nullptr) return;
  check();
  SDL_Event event;
  const int wait_ms = timeout_ms < 0 ? -1 : std::max(1, timeout_ms);
  if (wait_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait_ms)) handle(event, keys);
  pump(keys);
}

}  // namespace symulacje
