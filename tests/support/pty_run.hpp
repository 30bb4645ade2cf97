// A program on a raw pseudo-terminal of 80x25 of its own: keys typed, what
// it wrote kept whole, byte for byte, and how it ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"

namespace symulacje::testing {

struct PtyOptions {
  // Set on top of a plain terminal's environment (TERM=xterm-256color, no
  // display, no settings of ours, no locale).
  std::vector<std::pair<std::string, std::string>> env;
  // Words before the program's command: a shell that changes its
  // surroundings first ("sh", "-c", "ulimit -f 1; exec \"$@\"", "sh"), prlimit.
  std::vector<std::string> before;
  // Where standard error goes.
  enum class Errors { Nowhere, Terminal, Pipe };
  Errors errors = Errors::Nowhere;
  TerminalSize size;
};

class PtyRun {
 public:
  PtyRun(const std::string& program, const PtyOptions& options);
  PtyRun(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env)
      : PtyRun(program, PtyOptions{env, {}, PtyOptions::Errors::Nowhere, {}}) {}

  // Reads until the output from `from` on holds `bytes`; false when it
  // never does.
  bool wait_for(const std::string& bytes, std::chrono::milliseconds limit = std::chrono::seconds(30),
                std::size_t from = 0);
  // Reads until nothing has come for `quiet`, or the program has ended.
  void read_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Changes the terminal's size, as a terminal window resized does (the
  // program hears of it by SIGWINCH).
  void resize(unsigned short columns, unsigned short rows);
  void type(const std::string& bytes);
  // Closes our side of the terminal, as a terminal window closed does.
  void hang_up();
  // Everything up to the end, then how the program ended (nullopt: it did
  // not end within `limit`, and was killed).
  std::optional<ExitStatus> finish(std::chrono::milliseconds limit = std::chrono::seconds(30));
  const std::string& output() const { return output_; }
  // Standard error, when on a pipe: what came until the program ended.
  const std::string& errors() const { return errors_; }
  pid_t pid() const { return child_->pid(); }
  // The terminal's modes as they are now.
  termios modes() const;
  // The terminal's own side, as the program has it (for tcflow, say).
  std::string terminal_path() const;

 private:
  std::optional<ChildProcess> child_;
  std::string output_;
  std::string errors_;
};

// The modes a new pseudo-terminal starts with: what a run must leave.
termios fresh_terminal_modes();
// Whether two sets of modes are the same in every flag and control character.
bool same_modes(const termios& a, const termios& b);

}  // namespace symulacje::testing
