#include "devices/sinks/terminal/cell_colours.hpp"

namespace symulacje {
namespace {

bool bright(std::uint8_t colour) { return colour >= 8; }

}  // namespace

TerminalCell half_block_cell(std::uint8_t upper, std::uint8_t lower, bool bright_backgrounds) {
  // Two equal halves are a blank in that colour: the same to see, and
  // plain text to whoever reads the screen back.
  if (bright_backgrounds || (!bright(upper) && !bright(lower)))
    return upper == lower ? TerminalCell{U' ', upper, upper, false}
                          : TerminalCell{kUpperHalfBlock, upper, lower, false};
  if (upper == lower) return TerminalCell{kFullBlock, upper, static_cast<std::uint8_t>(upper & 7), false};
  // The bright half, or the higher of two bright ones, is drawn; the other
  // is the background, dark.
  const bool upper_drawn = bright(upper) && (!bright(lower) || upper > lower);
  if (upper_drawn) return TerminalCell{kUpperHalfBlock, upper, shown_background(lower, false), false};
  return TerminalCell{kLowerHalfBlock, lower, shown_background(upper, false), false};
}

}  // namespace symulacje
