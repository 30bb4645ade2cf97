// The window module's two entry points, looked up by name; the loader beside
// the programs (devices/platform/window_loader.cpp) and the module
// (window_module.cpp) both include this header, so the two sides agree on
// the types. Both hand ownership of what they return to the caller, and a
// failure crosses them as a DeviceError, as it crosses any call of a device.
#pragma once

#include <functional>
#include <string>

#include "core/screen.hpp"
#include "devices/device.hpp"
#include "devices/settings.hpp"
#include "devices/window_device.hpp"

// The file name of the module, beside the programs.
#define SYMULACJE_WINDOW_MODULE_FILE "libsymulacje_window.so"

extern "C" {

// A window for the graphics surface of a terminal run; nullptr when no
// display can be opened, with the reason in `why`, and `silent` set when
// the display took the connection but did not answer.
symulacje::WindowParts* symulacje_window_open_chart(const symulacje::Screen* screen,
                                                    const symulacje::Settings* settings,
                                                    const std::function<symulacje::DisplayWatch*()>* watch,
                                                    std::string* why, bool* silent);

// The SYMULACJE_DEVICE=window device; throws DeviceError when no window can
// be opened.
symulacje::Device* symulacje_window_make_device(const symulacje::Settings* settings, const symulacje::Screen* screen);
}

namespace symulacje {

// Inside the module: what the entry points wrap. Each throws NoDisplay
// (a DeviceError) when no window can be opened.
std::unique_ptr<WindowParts> open_sdl_chart_window(const Screen& screen, const Settings& settings,
                                                   const std::function<DisplayWatch*()>& watch);
std::unique_ptr<Device> make_sdl_window_device(const Settings& settings, const Screen& screen);

}  // namespace symulacje
