// A real X server for the window tests: Xvfb started on a free display,
// programs run on it in the background, their windows found, typed into
// with xdotool, captured with ImageMagick's import and closed as a window
// manager closes them. Every wait is bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/program_run.hpp"
#include "support/xvfb.hpp"

namespace symulacje::testing {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row
  std::uint32_t at(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

// The 16 colours as 0xRRGGBB.
std::uint32_t palette_rgb(int colour);

struct WindowGeometry {
  int width = 0, height = 0;
};

class XServer {
 public:
  // Starts Xvfb with one 1280x1024 screen; throws when it does not come up.
  XServer() = default;

  const std::string& display() const { return xvfb_.display(); }
  pid_t server_pid() const { return xvfb_.pid(); }

  // The id of the first window with exactly this title, waiting for it.
  std::optional<std::string> find_window(const std::string& title,
                                         std::chrono::seconds wait = std::chrono::seconds(20)) const;
  WindowGeometry geometry(const std::string& window) const;
  RgbImage capture(const std::string& window) const;
  // Moves the window to the screen's top-left corner, resizes it and waits
  // until it has the new size.
  bool resize(const std::string& window, int width, int height) const;
  // Focuses the window and presses the keys (xdotool key names: "1", "Return", "F1").
  void press(const std::string& window, const std::vector<std::string>& keys) const;
  // Puts keys with these keysyms (X names: "aogonek") on the keyboard, on
  // keycodes that have none. xdotool would map them on the fly for each key,
  // which a busy program may read too late; a program started afterwards
  // knows them from the start.
  void add_keys(const std::vector<std::string>& keysyms) const;
  // Asks the window to close, as a window manager's close button does.
  void close(const std::string& window) const;
  // A property of the window as xprop prints it.
  std::string property(const std::string& window, const std::string& name) const;

  // Runs a command on this display; its standard output, or nullopt when it
  // failed or did not end in time.
  std::optional<std::string> run(const std::vector<std::string>& command,
                                 std::chrono::seconds limit = std::chrono::seconds(20)) const;

 private:
  Xvfb xvfb_;
};

// A program running on an X server with the window device (or another one
// through `env`), standard input from /dev/null unless told otherwise.
class BackgroundProgram {
 public:
  // With `from_terminal`, started from a pseudo-terminal of its own, as
  // from a terminal window (terminal() then types into it).
  BackgroundProgram(const std::string& program, const XServer& x, const Environment& env = {},
                    bool from_terminal = false);
  ~BackgroundProgram();
  pid_t pid() const { return child_->pid(); }
  int terminal() const { return child_->input(); }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // Its exit status once it ends (-1 after a signal), nullopt if it does not end in time.
  std::optional<int> wait(std::chrono::seconds limit = std::chrono::seconds(20));
  // Waits until snapshot `n` is written whole. The window shows the same
  // screen a moment later, so callers poll the window.
  bool wait_for_snapshot(int n, std::chrono::seconds limit = std::chrono::seconds(20)) const;
  // The snapshots and what the program wrote to standard error.
  RunResult result() const;

 private:
  std::filesystem::path directory_;
  std::unique_ptr<ChildProcess> child_;
};

}  // namespace symulacje::testing
