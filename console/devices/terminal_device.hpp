// Interactive runs in a terminal: the text screen drawn with colours on the
// alternate screen, keys read raw, the graphics surface in a window when a
// display is there, else as pictures in the terminal.
#pragma once

#include <memory>

#include "core/screen.hpp"
#include "devices/device.hpp"
#include "devices/settings.hpp"

namespace symulacje {

// Takes over the terminal (raw mode, alternate screen) at once; throws
// DeviceError when standard input and output are not a terminal.
std::unique_ptr<Device> make_terminal_device(const Settings& settings, const Screen& screen);

}  // namespace symulacje
