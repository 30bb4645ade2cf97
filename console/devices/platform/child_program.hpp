// Another program run from this one, as a shell runs a command: the same
// standard streams, waited for to its end.
#pragma once

#include <string>
#include <vector>

namespace symulacje {

struct ChildResult {
  bool started = false;
  // Its exit status, or 128 plus the signal's number when a signal ended it.
  int status = 0;
  // Why it could not be started or waited for; 0 when it ran.
  int error = 0;
  // SIGTERM or SIGHUP when one came for this process while the program ran
  // (it was passed on to the program, and ended it); 0 when none did.
  int forwarded_signal = 0;
};

// Runs the program at `path` with `name` as its argv[0], no arguments and
// the given environment ("NAME=value" entries). Meanwhile the terminal's
// interrupt and quit keys reach it alone (this process ignores them until it
// ends), and a SIGTERM or SIGHUP sent to this process is passed on to it;
// what this process then does is the caller's to decide.
ChildResult run_child_program(const std::string& path, const std::string& name,
                              const std::vector<std::string>& environment);

}  // namespace symulacje
