#include "device_factory.hpp"

#include <unistd.h>

#include "headless_device.hpp"

namespace symulacje {

std::unique_ptr<Device> make_device(const Settings& settings) {
  switch (settings.device) {
    case DeviceKind::Headless:
    case DeviceKind::Terminal:
    case DeviceKind::Window:
      break;
  }
  return std::make_unique<HeadlessDevice>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace symulacje
