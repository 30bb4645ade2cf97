// SYMULACJE_DEVICE=window: the whole run in one window, text mode drawn as
// the old screen drew it and the graphics surface in the same window.
#pragma once

#include <memory>

#include "devices/device.hpp"
#include "devices/settings.hpp"

namespace symulacje {

// Throws DeviceError when no window can be opened.
std::unique_ptr<Device> make_window_device(const Settings& settings);

}  // namespace symulacje
