/*
 * Puts together the device for the page from one source of keys and one sink that gets the screen.
 */
#include "devices/browser_device.hpp"

#include "devices/sinks/page_canvas.hpp"
#include "devices/sources/page_events.hpp"

namespace symulacje {

std::unique_ptr<Device> make_browser_device(const Screen& screen) {
  auto device = std::make_unique<Device>();
  device->listen(device->own<PageEvents>());
  device->show_on(device->own<PageCanvas>(screen));
  return device;
}

}  // namespace symulacje
