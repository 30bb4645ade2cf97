// Scripted runs: keys from standard input as UTF-8, everything written to
// the screen copied to standard output as UTF-8, nothing shown.
#pragma once

#include <memory>

#include "devices/device.hpp"

namespace symulacje {

std::unique_ptr<Device> make_headless_device(int input_fd, int output_fd);

}  // namespace symulacje
