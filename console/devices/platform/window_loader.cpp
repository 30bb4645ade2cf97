// The programs' side of the window module: the module that holds the
// windows, with SDL2 and everything under it, is loaded only when a run
// first opens one. A run without one then starts as fast as a program
// without SDL2.
#include <string>

#include "devices/device_error.hpp"
#include "devices/modules/window_module.hpp"
#include "devices/platform/module_loader.hpp"
#include "devices/window_device.hpp"

namespace symulacje {
namespace {

struct WindowModule {
  decltype(&symulacje_window_open_chart) open_chart = nullptr;
  decltype(&symulacje_window_make_device) make_device = nullptr;
  std::string error;   // why it could not be loaded
  bool built = false;  // the build has one
};

WindowModule load() {
  WindowModule module;
#ifndef SYMULACJE_HAVE_WINDOW
  // A build without SDL2 makes no module; one left beside the programs
  // from an earlier configuration may not match this program.
  module.error = "this build has no window device";
#else
  module.built = true;
  const ModuleHandle handle = open_module(SYMULACJE_WINDOW_MODULE_FILE);
  if (handle.handle == nullptr) {
    module.error = handle.missing ? "the window device is not installed (" + handle.error +
                                        "; on Debian it comes in the package symulacje-window)"
                                  : handle.error;
    return module;
  }
  module.open_chart = find_entry<decltype(module.open_chart)>(handle, "symulacje_window_open_chart");
  module.make_device = find_entry<decltype(module.make_device)>(handle, "symulacje_window_make_device");
  if (module.open_chart == nullptr || module.make_device == nullptr) {
    module.open_chart = nullptr;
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

std::unique_ptr<WindowParts> open_chart_window(const Screen& screen, const Settings& settings,
                                               const std::function<DisplayWatch*()>& watch, NoChartWindow& refused) {
  const WindowModule& module = window_module();
  refused.module_missing = module.open_chart == nullptr && module.built;
  if (module.open_chart == nullptr) {
    refused.why = module.error;
    return nullptr;
  }
  return std::unique_ptr<WindowParts>(
      module.open_chart(&screen, &settings, &watch, &refused.why, &refused.display_silent));
}

std::unique_ptr<Device> make_window_device(const Settings& settings, const Screen& screen) {
  const WindowModule& module = window_module();
  if (module.make_device == nullptr)
    throw DeviceError(DeviceError::Kind::Unavailable, "cannot load the window device: " + module.error);
  return std::unique_ptr<Device>(module.make_device(&settings, &screen));
}

}  // namespace symulacje
