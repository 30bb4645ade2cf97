// Turns frames into the bytes that draw them on a terminal: the first frame
// whole, every later one as the cells that changed since the one before,
// with a colour sequence only where the colours change.
#pragma once

#include <optional>
#include <string>

#include "colours.hpp"
#include "terminal_frame.hpp"

namespace symulacje {

class ScreenRenderer {
 public:
  explicit ScreenRenderer(ColourMode mode) : mode_(mode) {}

  // The bytes that change what the terminal shows into `frame`; empty when
  // it shows that already.
  std::string render(const TerminalFrame& frame);
  // The terminal's screen is no longer known (cleared, resized, suspended):
  // the next render clears it and draws everything.
  void invalidate() { shown_.reset(); }

  ColourMode mode() const { return mode_; }

 private:
  ColourMode mode_;
  std::optional<TerminalFrame> shown_;
};

// The rows of a text screen for the normal screen after a run, each ended by
// "\r\n" with the colours reset: up to the last row that shows anything or
// holds the cursor, blanks in the default colours left off the row ends.
std::string final_screen(const TerminalFrame& frame, ColourMode mode);

}  // namespace symulacje
