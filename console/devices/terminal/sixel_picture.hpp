// Pictures as sixel images, through libsixel when the build has it.
#pragma once

#include <string>

#include "devices/terminal/colour_grid.hpp"

namespace symulacje {

// Whether this build can make sixel images; loads the sixel module the
// first time.
bool sixel_available();
// The grid (colour numbers) as one sixel image whose palette is the 16
// screen colours exactly; empty when the build has no sixel support.
std::string encode_sixel(const ColourGrid& grid);

}  // namespace symulacje
