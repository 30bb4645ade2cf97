// The device a run asked for, among those this build has.
#pragma once

#include <memory>

#include "core/screen.hpp"
#include "devices/device.hpp"
#include "devices/settings.hpp"

namespace symulacje {

// The device over the run's screen; throws DeviceError when the device
// asked for cannot be had.
std::unique_ptr<Device> make_device(const Settings& settings, const Screen& screen);

}  // namespace symulacje
