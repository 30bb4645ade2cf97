// The module's entry points.
#include "devices/modules/window_module.hpp"

#include "devices/platform/sdl_window.hpp"

extern "C" {

__attribute__((visibility("default"))) symulacje::WindowParts* symulacje_window_open_chart(
    const symulacje::Screen* screen, const symulacje::Settings* settings,
    const std::function<symulacje::DisplayWatch*()>* watch, std::string* why, bool* silent) {
  try {
    return symulacje::open_sdl_chart_window(*screen, *settings, *watch).release();
  } catch (const symulacje::NoDisplay& e) {
    // No window beside the terminal is no failure: the pictures go to the
    // terminal instead.
    *why = e.what();
    *silent = dynamic_cast<const symulacje::SilentDisplay*>(&e) != nullptr;
    return nullptr;
  }
}

__attribute__((visibility("default"))) symulacje::Device* symulacje_window_make_device(
    const symulacje::Settings* settings, const symulacje::Screen* screen) {
  return symulacje::make_sdl_window_device(*settings, *screen).release();
}
}
