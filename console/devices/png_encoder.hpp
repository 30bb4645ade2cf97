// The graphics surface as PNG bytes.
#pragma once

#include <string>

#include "core/framebuffer.hpp"

namespace symulacje {

// 640x480, 8-bit indexed colour with the 16-colour palette (entry n is
// colour n), no interlace. Throws DeviceError of the Snapshot kind when
// libpng fails.
std::string encode_png(const Framebuffer& fb);

}  // namespace symulacje
