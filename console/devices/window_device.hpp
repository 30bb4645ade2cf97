// Windows, from the window module (libsymulacje_window.so, loaded only by
// a run that opens one): the whole run in one window
// (SYMULACJE_DEVICE=window), or a window beside a terminal run for the
// graphics surface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/screen.hpp"
#include "devices/device.hpp"
#include "devices/platform/display_watch.hpp"
#include "devices/settings.hpp"

namespace symulacje {

// The whole run in one window: text mode drawn as the old screen drew it,
// the graphics surface in the same window, keys from the window and from
// the terminal the run was started from. Throws DeviceError when no window
// can be opened.
std::unique_ptr<Device> make_window_device(const Settings& settings, const Screen& screen);

// A window showing the graphics surface, as a source of keys and a sink.
class WindowParts {
 public:
  virtual ~WindowParts() = default;
  virtual InputSource& events() = 0;
  virtual ScreenSink& canvas() = 0;
};

// Why no window could be opened beside a terminal run.
struct NoChartWindow {
  std::string why;
  // The window module could not be loaded at all.
  bool module_missing = false;
  // The display took the connection and never answered: not tried again.
  bool display_silent = false;
};

// A window for the graphics surface beside a terminal run; calls on its
// display are marked with the watch `watch` gives (or none). nullptr when
// none can be opened, with the reason in `refused`.
std::unique_ptr<WindowParts> open_chart_window(const Screen& screen, const Settings& settings,
                                               const std::function<DisplayWatch*()>& watch, NoChartWindow& refused);

}  // namespace symulacje
