// PNG files without zlib, for builds that have no libpng (WebAssembly): an
// 8-bit indexed picture with the 16-colour palette, its pixels in stored
// (uncompressed) deflate blocks. About 300 KiB for the surface, where
// libpng makes a few; every PNG reader reads it.
#pragma once

#include <cstdint>
#include <string>

namespace symulacje {

// `colours`: colour numbers 0..15, row by row.
std::string stored_png(const std::uint8_t* colours, int width, int height);

}  // namespace symulacje
