// The terminal for the length of a run: raw keys on the alternate screen,
// and the terminal as it was before on every way out, signals and crashes
// included (devices/tty_session.hpp).
#pragma once

#include <string_view>

#include "devices/platform/tty_session.hpp"

namespace symulacje::terminal_session {

// Saves the terminal's modes, switches to raw input, no echo and the
// alternate screen, and installs the handlers that put everything back.
// Throws DeviceError when the descriptors are not a terminal.
void begin(int input_fd, int output_fd);
// Puts the terminal back as `begin` found it, then writes `farewell` on the
// normal screen. Only the first call after `begin` does anything. Returns
// 0, or the errno of a failed write of `farewell`.
int end(std::string_view farewell);

// Puts the terminal back as `begin` found it while another program uses
// it; `take_back` gives this run its modes and alternate screen again.
// Meanwhile a stop and continue leave the terminal alone.
void hand_over();
void take_back();

// What the run's signals said since the last call, and a descriptor
// readable until it is taken (devices/platform/tty_session.hpp).
tty_session::Signals take_signals();
int signals_descriptor();

// Stops the process as the terminal's suspend key would, with the terminal
// put back meanwhile; returns once the process is continued.
void suspend();

}  // namespace symulacje::terminal_session
