/*
 * Puts together a device that takes keys from one descriptor and writes to another; its sink is
 * given both.
 */
#include "devices/headless_device.hpp"

#include "devices/sinks/transcript.hpp"
#include "devices/sources/piped_keys.hpp"

namespace symulacje {

std::unique_ptr<Device> make_headless_device(int input_fd, int output_fd) {
  auto device = std::make_unique<Device>();
  device->listen(device->own<PipedKeys>(input_fd));
  device->show_on(device->own<Transcript>(output_fd, input_fd));
  return device;
}

}  // namespace symulacje
