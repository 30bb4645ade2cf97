// What the signals of a terminal run say of its terminal
// (devices/platform/tty_session.hpp): a resize, or a continue after a stop,
// after either of which what the terminal shows is no longer known. Its
// descriptor wakes the device's wait for a signal that came at any moment,
// one during a frame's long write included, so that the screen is drawn
// anew as soon as the frame ends, without a key.
#pragma once

#include "devices/input_source.hpp"

namespace symulacje {

class Terminal;

class TerminalSignals final : public InputSource {
 public:
  explicit TerminalSignals(Terminal& terminal) : terminal_(terminal) {}

  void collect(InputEvents& events) override;
  int descriptor() const override;

 private:
  Terminal& terminal_;
};

}  // namespace symulacje
