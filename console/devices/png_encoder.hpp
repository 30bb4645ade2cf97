// The graphics surface as PNG bytes, and deflated data for kitty pictures,
// through the PNG module (libpng and zlib), which is loaded on the first
// call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/framebuffer.hpp"

namespace symulacje {

// 640x480, 8-bit indexed colour with the 16-colour palette (entry n is
// colour n), no interlace. Throws DeviceError of the Snapshot kind when the
// module cannot be loaded or libpng fails.
std::string encode_png(const Framebuffer& fb);

// The bytes as one zlib stream; nullopt when they cannot be compressed
// (no module, or zlib failed).
std::optional<std::string> deflate_fast(std::string_view bytes);

}  // namespace symulacje
