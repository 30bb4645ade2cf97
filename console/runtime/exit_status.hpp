// The exit statuses a run of the layer can end with, besides the program's own.
#pragma once

namespace symulacje::exit_status {

// A prompt that would ask again forever met the end of input, or standard
// input could not be read.
inline constexpr int kInputEnded = 1;
// An invalid setting, a device that cannot be had, or snapshots that cannot
// be started.
inline constexpr int kCannotStart = 2;
// Output or a snapshot was lost.
inline constexpr int kLost = 3;
// The run could not go on for want of memory or a thread (at start, it
// cannot start: kCannotStart).
inline constexpr int kExhausted = 4;
// Ctrl-C, or the window closed: as a shell reports death by SIGINT.
inline constexpr int kInterrupted = 130;
// Standard output's reader closed it: what a shell shows for a death by SIGPIPE.
inline constexpr int kClosedPipe = 141;
// A drawing call while the graphics surface is not open.
inline constexpr int kGraphicsError = 255;

}  // namespace symulacje::exit_status
