// Keys typed into the terminal a window run was started from: raw input,
// decoded as UTF-8, the terminal's modes restored on every way out.
#pragma once

#include <termios.h>

#include <deque>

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

  // Takes what was typed so far, without waiting.
  void read_available(std::deque<WindowKey>& keys);
  // Gives the terminal back its modes; no more keys are read after it.
  void restore();

 private:
  int fd_;
  bool active_ = false;
  Utf8KeyDecoder decoder_;
};

}  // namespace symulacje
