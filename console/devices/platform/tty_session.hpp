// A terminal held for the length of a run: its modes changed (and, for a
// full-screen device, its screen), and all of it put back on every way out:
// exit, every signal whose default action ends the process (real-time ones
// included), a crash (a stack overflow too: the handlers have a stack of
// their own), a stop. A dying run waits for the terminal only a moment: one
// that takes no output (suspended, or not read) gets its modes back without
// the bytes. There is one terminal per process, so this is process state.
#pragma once

#include <termios.h>

#include <string_view>

namespace symulacje::tty_session {

// Saves the terminal's modes, applies them changed by `adjust`, writes
// `enter` (static text) and installs the handlers that put everything back,
// writing `leave` (static text) first. Nothing happens while a session is
// running already. The caller checks that `input_fd` is a terminal; false
// when its modes cannot be read.
bool begin(int input_fd, int output_fd, void (*adjust)(termios&), const char* enter, const char* leave);
// Puts the terminal back as `begin` found it, then writes `farewell`. Only
// the first call after `begin` does anything. Returns 0, or the errno of a
// failed write of `farewell`.
int end(std::string_view farewell);

// Puts the terminal back as `begin` found it while another program uses
// it; `take_back` gives this run its modes (and screen) again. Meanwhile a
// stop and continue leave the terminal alone.
void hand_over();
void take_back();

// Puts the terminal back and ends the process as Ctrl-C in a terminal's
// ordinary mode would (death by SIGINT); for a run that cannot end in
// order. Async-signal-safe.
[[noreturn]] void die_of_interrupt();
// What the run's signals said since the last call: the terminal's size
// changed, the run went on after a stop (the screen then needs drawing
// again).
struct Signals {
  bool resized = false;
  bool continued = false;
};
Signals take_signals();
// Readable once a signal has something for take_signals, until it is
// taken: a wait on it ends for a signal that came at any moment before,
// even during the write just before the wait. -1 before the first begin.
int signals_descriptor();

// Stops the process as the terminal's suspend key would, with the terminal
// put back meanwhile; returns once the process is continued.
void suspend();

}  // namespace symulacje::tty_session
