// Pictures in the kitty graphics protocol.
#pragma once

#include <string>

#include "devices/sinks/terminal/colour_grid.hpp"

namespace symulacje {

// The grid (colour numbers) as a kitty image with the given id, stretched
// over `columns` x `rows` cells from the cursor, which does not move. An
// image of the same id is replaced. The terminal is asked not to answer.
// The pixels go deflated through the PNG module, or as they are where it
// cannot be loaded, which kitty takes as well.
std::string encode_kitty(const ColourGrid& grid, int columns, int rows, int image_id);
// Removes the image of that id from the screen.
std::string kitty_delete(int image_id);

}  // namespace symulacje
