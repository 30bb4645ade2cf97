// The programs' side of the window device: the module that holds it, with
// SDL2 and everything under it, is loaded only when a run asks for a window.
// A run without one then starts as fast as a program without SDL2.
#include <string>

#include "devices/device_error.hpp"
#include "devices/graphics_window.hpp"
#include "devices/module_loader.hpp"
#include "devices/window/window_device.hpp"
#include "devices/window/window_module.hpp"

namespace symulacje {
namespace {

struct WindowModule {
  decltype(&symulacje_window_open_graphics_window) open_graphics_window = nullptr;
  decltype(&symulacje_window_make_device) make_device = nullptr;
  std::string error;  // why it could not be loaded
};

WindowModule load() {
  WindowModule module;
#ifndef SYMULACJE_HAVE_WINDOW
  // A build without SDL2 makes no module; one left beside the programs
  // from an earlier configuration may not match this program.
  module.error = "this build has no window device";
#else
  const ModuleHandle handle = open_module(SYMULACJE_WINDOW_MODULE_FILE);
  if (handle.handle == nullptr) {
    module.error = handle.missing ? "the window device is not installed (" + handle.error +
                                        "; on Debian it comes in the package symulacje-window)"
                                  : handle.error;
    return module;
  }
  module.open_graphics_window =
      find_entry<decltype(module.open_graphics_window)>(handle, "symulacje_window_open_graphics_window");
  module.make_device = find_entry<decltype(module.make_device)>(handle, "symulacje_window_make_device");
  if (module.open_graphics_window == nullptr || module.make_device == nullptr) {
    module.open_graphics_window = nullptr;
    module.make_device = nullptr;
    module.error = "the window module " SYMULACJE_WINDOW_MODULE_FILE " lacks its entry points";
  }
#endif
  return module;
}

const WindowModule& window_module() {
  static const WindowModule module = load();
  return module;
}

}  // namespace

// No module (a build without SDL2, or one that failed to load): the
// graphics go to the terminal.
std::unique_ptr<GraphicsWindow> open_graphics_window(const std::string& title) {
  const WindowModule& module = window_module();
  if (module.open_graphics_window == nullptr) return nullptr;
  return std::unique_ptr<GraphicsWindow>(module.open_graphics_window(title.c_str()));
}

std::unique_ptr<Device> make_window_device(const Settings& settings) {
  const WindowModule& module = window_module();
  if (module.make_device == nullptr)
    throw DeviceError(DeviceError::Kind::Unavailable, "cannot load the window device: " + module.error);
  return std::unique_ptr<Device>(module.make_device(&settings));
}

}  // namespace symulacje
