// The programs' side of the window device: the module that holds it, with
// SDL2 and everything under it, is loaded only when a run asks for a window.
// A run without one then starts as fast as a program without SDL2.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "devices/device_error.hpp"
#include "devices/graphics_window.hpp"
#include "devices/window/window_device.hpp"
#include "devices/window/window_module.hpp"

namespace symulacje {
namespace {

struct WindowModule {
  decltype(&symulacje_window_open_graphics_window) open_graphics_window = nullptr;
  decltype(&symulacje_window_make_device) make_device = nullptr;
  std::string error;  // why it could not be loaded
};

// The lib directory beside the running program's bin directory, so that a
// copied or moved build still finds its own module.
std::string beside_program() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(length));
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash) + "/../lib/" SYMULACJE_WINDOW_MODULE_FILE;
}

WindowModule load() {
  WindowModule module;
#ifndef SYMULACJE_WINDOW_MODULE_DIR
  // A build without SDL2 makes no module; one left in the build's lib
  // directory from an earlier configuration may not match this program.
  module.error = "this build has no window device";
#else
  const std::string candidates[] = {beside_program(), SYMULACJE_WINDOW_MODULE_DIR "/" SYMULACJE_WINDOW_MODULE_FILE};
  void* handle = nullptr;
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
    // The reason a module that is there failed to load says more than a
    // later path where there is none.
    const char* why = ::dlerror();
    if (module.error.empty() || ::access(path.c_str(), F_OK) == 0) module.error = why != nullptr ? why : path;
  }
  if (handle == nullptr) return module;
  // Never closed: SDL and the X libraries keep state for the whole process.
  module.open_graphics_window =
      reinterpret_cast<decltype(module.open_graphics_window)>(::dlsym(handle, "symulacje_window_open_graphics_window"));
  module.make_device = reinterpret_cast<decltype(module.make_device)>(::dlsym(handle, "symulacje_window_make_device"));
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
