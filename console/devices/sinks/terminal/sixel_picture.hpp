// Pictures as sixel images, through libsixel when the build has it.
#pragma once

#include <string>

#include "devices/sinks/terminal/colour_grid.hpp"

namespace symulacje {

// Whether this build can make sixel images; loads the sixel module the
// first time.
bool sixel_available();
// Why it cannot: empty when it can, or when the build has no libsixel.
const std::string& sixel_module_problem();
// The grid (colour numbers) as one sixel image whose palette is the 16
// screen colours exactly; empty when none can be made.
std::string encode_sixel(const ColourGrid& grid);

}  // namespace symulacje
