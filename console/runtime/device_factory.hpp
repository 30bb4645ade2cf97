// The device a run asked for, among those this build has.
#pragma once

#include <memory>

#include "devices/device.hpp"
#include "devices/settings.hpp"

namespace symulacje {

// Throws DeviceError when the device asked for cannot be had.
std::unique_ptr<Device> make_device(const Settings& settings);

}  // namespace symulacje
