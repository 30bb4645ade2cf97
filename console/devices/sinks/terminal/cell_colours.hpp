// How two stacked pixels become one character cell of a picture, in a
// terminal that shows every background colour and in one that shows only
// the eight dark ones (the Linux console).
#pragma once

#include <cstdint>

#include "devices/sinks/terminal/terminal_frame.hpp"

namespace symulacje {

inline constexpr char32_t kUpperHalfBlock = U'\u2580';
inline constexpr char32_t kLowerHalfBlock = U'\u2584';
inline constexpr char32_t kFullBlock = U'\u2588';

// The cell showing `upper` over `lower`: an upper half block in the upper
// colour over the lower one, a blank when the two are one colour. Without
// bright backgrounds the bright half goes in the foreground (an upper or a
// lower half block, a full block when both halves are that colour); only
// when both halves are bright and differ is one approximated: the higher
// colour number keeps its colour, the other turns dark.
TerminalCell half_block_cell(std::uint8_t upper, std::uint8_t lower, bool bright_backgrounds);

// A colour as a background the terminal shows: a bright colour (8 to 15)
// becomes its dark counterpart where bright backgrounds are not shown.
inline std::uint8_t shown_background(std::uint8_t colour, bool bright_backgrounds) {
  return bright_backgrounds ? colour : static_cast<std::uint8_t>(colour & 7);
}

}  // namespace symulacje
