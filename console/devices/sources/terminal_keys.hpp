// Keys typed at a terminal, through the one parser of terminal bytes
// (devices/sources/key_parser.hpp). In a terminal run the terminal is the
// run's own (devices/platform/terminal.hpp): Ctrl-C ends the run, Ctrl-Z
// suspends it, and the end of its input is the end of the run's. In a window run it is the
// terminal the run was started from: raw for the run, its Ctrl-C ends the
// run too, its other keys count as typed into the window, and when it goes
// away the window goes on. What a terminal run's signals say of its
// terminal (a resize, a continue) is devices/sources/terminal_signals.hpp.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/input_source.hpp"
#include "devices/platform/display_watch.hpp"
#include "devices/sources/key_parser.hpp"

namespace symulacje {

class Terminal;

class TerminalKeys final : public InputSource {
 public:
  // What bytes 0x80 to 0xFF stand for when the terminal types single bytes
  // (devices/sinks/terminal/terminal_charset.hpp); 0 for UTF-8.
  using HighBytes = std::array<char32_t, 128>;
  // Whether the screen cannot be seen now: keys typed meanwhile are
  // dropped rather than taken blind into an answer.
  using Blind = std::function<bool()>;

  // A terminal run's terminal.
  TerminalKeys(Terminal& terminal, const HighBytes& high_bytes, Blind blind);
  // A window run's starting terminal, `fd`; nothing is written to it.
  TerminalKeys(int fd, const HighBytes& high_bytes);
  ~TerminalKeys() override;

  void collect(InputEvents& events) override;
  bool ended() const override { return input_ended_; }
  bool ends_input() const override { return terminal_ != nullptr; }
  int descriptor() const override;
  std::optional<Clock::time_point> deadline() const override;
  void ending() override;
  void hand_over() override;
  void take_back() override;
  void shutdown() override;

  // The watch on this terminal while a call on a display does not come
  // back (devices/platform/display_watch.hpp), made when first asked for;
  // null once the terminal is no longer read.
  DisplayWatch* watch_display();

  // Asks the terminal for its device attributes, with nothing more.
  void ask_device_attributes();
  // Its answer, waiting for it until `deadline` (looking at least once);
  // nullopt when none came in time, none is awaited, or the input ended. An
  // answer later than that is taken when it comes, and kept for the next
  // call. Keys typed meanwhile are kept, but for Ctrl-C, which ends the
  // run; `at_end` (the run is ending) drops them all, and reads nothing
  // past the answer, which stays for whoever reads the terminal next.
  std::optional<std::vector<int>> device_attributes(Clock::time_point deadline, bool at_end = false);

 private:
  // Reads what the terminal sent, waiting at most `timeout_ms`, at most
  // `most` bytes; false once its input has ended.
  bool read(int timeout_ms, std::size_t most = 4096);
  // Complete keys from the parser into held_, handling Ctrl-C and Ctrl-Z.
  void parse();
  void restore_keyboard();

  Terminal* terminal_ = nullptr;  // a terminal run's, else null
  int fd_;
  bool keyboard_ = false;  // a window run's terminal, taken raw
  Blind blind_;
  KeyParser parser_;
  std::deque<Key> held_;
  bool interrupted_ = false;
  bool input_ended_ = false;
  bool attributes_awaited_ = false;  // asked, and no answer since
  std::optional<std::vector<int>> device_attributes_;
  std::unique_ptr<DisplayWatch> watch_;
};

}  // namespace symulacje
