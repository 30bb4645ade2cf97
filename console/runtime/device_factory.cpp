#include "runtime/device_factory.hpp"

#include <unistd.h>

#include <cstdio>

#include "devices/headless_device.hpp"
#ifdef SYMULACJE_HAVE_TERMINAL
#include "devices/terminal/terminal_device.hpp"
#endif
#ifdef SYMULACJE_HAVE_WINDOW
#include "devices/window/window_device.hpp"
#endif

namespace symulacje {

std::unique_ptr<Device> make_device(const Settings& settings) {
  switch (settings.device) {
    case DeviceKind::Headless: break;
    case DeviceKind::Terminal:
#ifdef SYMULACJE_HAVE_TERMINAL
      return make_terminal_device(settings);
#else
      std::fprintf(stderr, "%s: this build has no terminal device; running headless\n", program_invocation_short_name);
      break;
#endif
    case DeviceKind::Window:
#ifdef SYMULACJE_HAVE_WINDOW
      return make_window_device(settings);
#else
      std::fprintf(stderr, "%s: this build has no window device; running headless\n", program_invocation_short_name);
      break;
#endif
  }
  return std::make_unique<HeadlessDevice>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace symulacje
