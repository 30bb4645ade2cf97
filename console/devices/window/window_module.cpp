// The module's entry points.
#include "devices/window/window_module.hpp"

#include "devices/window/sdl_canvas.hpp"

extern "C" {

__attribute__((visibility("default"))) symulacje::GraphicsWindow* symulacje_window_open_graphics_window(
    const char* title) {
  try {
    return symulacje::open_sdl_graphics_window(title).release();
  } catch (const symulacje::NoDisplay&) {
    // No window beside the terminal is no failure: the pictures go to the
    // terminal instead.
    return nullptr;
  }
}

__attribute__((visibility("default"))) symulacje::Device* symulacje_window_make_device(
    const symulacje::Settings* settings) {
  return symulacje::make_sdl_window_device(*settings).release();
}
}
