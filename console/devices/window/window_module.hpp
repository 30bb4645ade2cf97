// The window device is a module of its own (libsymulacje_window.so), so that
// only runs that open a window load SDL2 and the libraries under it. These
// are its two entry points, looked up by name; the loader beside the
// programs (window_loader.cpp) and the module both include this header, so
// the two sides agree on the types. Both hand ownership of what they return
// to the caller, and a failure crosses them as a DeviceError, as it crosses
// any call of a device.
#pragma once

#include <memory>
#include <string>

#include "devices/device.hpp"
#include "devices/graphics_window.hpp"
#include "devices/settings.hpp"

// The file name of the module, beside the programs.
#define SYMULACJE_WINDOW_MODULE_FILE "libsymulacje_window.so"

extern "C" {

// A window for the graphics surface of a terminal run; nullptr when no
// display can be opened.
symulacje::GraphicsWindow* symulacje_window_open_graphics_window(const char* title);

// The SYMULACJE_DEVICE=window device; throws DeviceError when no window can
// be opened.
symulacje::Device* symulacje_window_make_device(const symulacje::Settings* settings);
}

namespace symulacje {

// Inside the module: what the entry points wrap. Each throws NoDisplay
// (a DeviceError) when no window can be opened.
std::unique_ptr<GraphicsWindow> open_sdl_graphics_window(const std::string& title);
std::unique_ptr<Device> make_sdl_window_device(const Settings& settings);

}  // namespace symulacje
