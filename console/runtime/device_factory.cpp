/*
 * Picks the device for a run from the settings, limited to what the build was compiled with. A
 * case that returns has its device; one that breaks leaves the switch for the headless device on
 * the standard descriptors, so a run that asked for a missing terminal or window still goes on
 * after a message.
 */
#include "runtime/device_factory.hpp"

#include <unistd.h>

#include <string>

#include "devices/device_error.hpp"
#include "devices/headless_device.hpp"
#include "runtime/report.hpp"
#ifdef SYMULACJE_HAVE_TERMINAL
#include "devices/terminal_device.hpp"
#endif
#ifdef SYMULACJE_HAVE_WINDOW
#include "devices/window_device.hpp"
#endif
#ifdef SYMULACJE_HAVE_BROWSER
#include "devices/browser_device.hpp"
#endif

namespace symulacje {

std::unique_ptr<Device> make_device(const Settings& settings, const Screen& screen) {
  switch (settings.device) {
    case DeviceKind::Headless: break;
    case DeviceKind::Terminal:
#ifdef SYMULACJE_HAVE_TERMINAL
      return make_terminal_device(settings, screen);
#else
      report("this build has no terminal device; running headless");
      break;
#endif
    case DeviceKind::Window:
#ifdef SYMULACJE_HAVE_WINDOW
      // Only the setting asks for a window, so the message names it.
      try {
        return make_window_device(settings, screen);
      } catch (const DeviceError& e) {
        // The kind passes through unchanged; only the text gains the setting's name.
        throw DeviceError(e.kind(), std::string("SYMULACJE_DEVICE=window: ") + e.what());
      }
#else
      report("this build has no window device; running headless");
      break;
#endif
    case DeviceKind::Browser:
#ifdef SYMULACJE_HAVE_BROWSER
      return make_browser_device(screen);
#else
      break;
#endif
  }
  return make_headless_device(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace symulacje
