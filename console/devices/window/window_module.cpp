// The module's entry points: no exception crosses them, since the loader
// calls them through plain function pointers.
#include "devices/window/window_module.hpp"

#include <cstdio>
#include <exception>

#include "devices/window/sdl_canvas.hpp"

extern "C" {

__attribute__((visibility("default"))) symulacje::GraphicsWindow* symulacje_window_open_graphics_window(
    const char* title) {
  try {
    return symulacje::open_sdl_graphics_window(title).release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

__attribute__((visibility("default"))) symulacje::Device* symulacje_window_make_device(
    const symulacje::Settings* settings, char* error, std::size_t error_size) {
  try {
    return symulacje::make_sdl_window_device(*settings).release();
  } catch (const std::exception& e) {
    if (error != nullptr && error_size > 0) std::snprintf(error, error_size, "%s", e.what());
    return nullptr;
  }
}
}
