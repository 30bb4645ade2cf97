// Keys typed into the terminal a window run was started from: raw input,
// decoded as UTF-8, the terminal's modes restored on every way out.
#pragma once

#include <deque>
#include <string_view>

#include "devices/headless_device.hpp"
#include "devices/window/window_keys.hpp"

namespace symulacje {

class TerminalKeyboard {
 public:
  // `fd` must be a terminal.
  explicit TerminalKeyboard(int fd);
  ~TerminalKeyboard() { restore(); }
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  // Takes what was typed so far, without waiting; `typed` is what was read
  // from the terminal elsewhere meanwhile (devices/display_watch.hpp).
  void read_available(std::deque<WindowKey>& keys, std::string_view typed = {});
  // Gives the terminal back its modes; no more keys are read after it.
  void restore();
  // The terminal, to wait on; -1 once restored.
  int fd() const { return active_ ? fd_ : -1; }

 private:
  int fd_;
  bool active_ = false;
  Utf8KeyDecoder decoder_;
};

}  // namespace symulacje
