// Where the texts of the graphics surface go when the surface is shown in
// character cells, so that they can be read as characters rather than as
// blocks of pixels shrunk past reading.
//
// The rule:
// - Only a whole text is placed: nothing drawn over any of its pixels since,
//   and none of it off the surface. Blanks at either end of a graphics text
//   are not part of it (they draw nothing).
// - A console text goes to its own cell of the text screen, so the dialogue
//   on the open surface stands where the text screen has it.
// - A graphics text starts in the column holding the middle of its first
//   character, one cell a character, on the row holding the middle of its
//   characters, or else another row they touch, the nearest first (below
//   before above).
// - A graphics text that starts less than a character's width after the end
//   of one already placed at the same height follows it, as a text written
//   in pieces ("P" and "1", "90" and "s") reads as one: directly when the
//   gap is under half a character, else after one blank.
// - Texts are placed in the order drawn. A graphics text that would share a
//   cell with one placed before it on every row it may take moves right on
//   its middle row, by at most its own length and one cell, to the first
//   place with a free cell before it, so the two read as two. A text that
//   finds no place is left out whole (never half a label); its pixels stay
//   in the picture, so nothing drawn is lost.
#pragma once

#include <cstddef>
#include <vector>

#include "core/surface_text.hpp"

namespace symulacje {

struct PlacedText {
  std::size_t index = 0;  // in the surface's texts
  int column = 0;         // the cell of its first shown character
  int row = 0;
  int first = 0;  // the characters shown: text.substr(first, count)
  int count = 0;
  bool operator==(const PlacedText&) const = default;
};

// The texts of a width x height surface in a grid of columns x rows cells,
// in the order drawn.
std::vector<PlacedText> place_texts(const std::vector<SurfaceText>& texts, int width, int height, int columns,
                                    int rows);

}  // namespace symulacje
