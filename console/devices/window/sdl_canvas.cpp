#include "devices/window/sdl_canvas.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/palette.hpp"
#include "devices/window/screen_fit.hpp"

namespace symulacje {
namespace {

constexpr std::array<std::uint32_t, 16> argb_palette() {
  std::array<std::uint32_t, 16> out{};
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = 0xFF000000u | (std::uint32_t{kPalette[i].r} << 16) | (std::uint32_t{kPalette[i].g} << 8) | kPalette[i].b;
  return out;
}
constexpr std::array<std::uint32_t, 16> kArgb = argb_palette();

void quit_video() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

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
  // Nothing to connect to: SDL would try every driver in turn, and the
  // Wayland library complains on standard error before SDL gives up.
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
    throw NoDisplay("no X11 or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  // The program's own signal handling stays in charge of Ctrl-C and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A window among others: no request to suspend the desktop's compositor.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 640x480 picture in 16 colours needs no graphics card: drawn in memory
  // and handed to the display, the window opens in a few milliseconds
  // instead of the tens an OpenGL start costs, and a frame costs less than
  // through a software OpenGL. SDL_RENDER_DRIVER in the environment still
  // chooses otherwise.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplay(std::string("no display: ") + SDL_GetError());
  // Without a display SDL may settle for a driver that draws nowhere.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
    const std::string name = driver ? driver : "none";
    quit_video();
    throw NoDisplay("no X11 or Wayland display (SDL video driver: " + name + ")");
  }
  const int scale = starting_scale();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kMinimumWidth * scale,
                             kMinimumHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    const std::string error = SDL_GetError();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    quit_video();
    throw NoDisplay("cannot open a window: " + error);
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_StartTextInput();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

SdlCanvas::~SdlCanvas() {
  SDL_StopTextInput();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  // SDL's video stays up until the process ends: quitting it would unload
  // the X libraries SDL opened, which keep memory of their own for the
  // process's life, only for the next window to load them again.
}

void SdlCanvas::show(const std::uint8_t* colours, int width, int height) {
  if (texture_ == nullptr || width != texture_width_ || height != texture_height_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) return;  // out of memory: nothing to show this time
    texture_width_ = width;
    texture_height_ = height;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < height; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint8_t* in = colours + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = kArgb[in[x] & 0x0F];
  }
  SDL_UnlockTexture(texture_);
  redraw();
}

void SdlCanvas::redraw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) {
    int output_width = 0, output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const ScreenFit f = fit_picture(output_width, output_height, texture_width_, texture_height_);
    const SDL_Rect target{f.x, f.y, f.width, f.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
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
  redraw();
}

void SdlCanvas::pump_discarding() {
  std::deque<WindowKey> ignored;
  pump(ignored);
}

void SdlCanvas::handle(const SDL_Event& event, std::deque<WindowKey>& keys) {
  switch (event.type) {
    case SDL_QUIT: close_requested_ = true; break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: close_requested_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: redraw(); break;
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
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, keys);
}

void SdlCanvas::wait(std::deque<WindowKey>& keys, int timeout_ms) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::max(1, timeout_ms))) handle(event, keys);
  pump(keys);
}

}  // namespace symulacje
