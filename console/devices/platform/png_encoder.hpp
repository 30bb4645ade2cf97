// Pictures as PNG bytes, and deflated data for kitty pictures, through the
// PNG module (libpng and zlib), which is loaded on the first call. Where it
// cannot be loaded the pictures stay exact: PNGs are written uncompressed
// (stored_png.hpp), and nothing is deflated. A build without modules
// (WebAssembly) always works so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/framebuffer.hpp"

namespace symulacje {

// Why the PNG module could not be loaded; empty when it was (or when the
// build has none by design).
const std::string& png_module_problem();

// A picture of colour numbers (0..15), row by row: 8-bit indexed colour
// with the 16-colour palette (entry n is colour n), no interlace. Throws
// DeviceError of the Snapshot kind when libpng fails, std::bad_alloc when
// memory runs out.
std::string encode_png(const std::uint8_t* colours, int width, int height);

// The graphics surface, 640x480.
inline std::string encode_png(const Framebuffer& fb) {
  return encode_png(fb.data(), Framebuffer::kWidth, Framebuffer::kHeight);
}

// The bytes as one zlib stream; nullopt when they cannot be compressed
// (no module, or zlib failed).
std::optional<std::string> deflate_fast(std::string_view bytes);

}  // namespace symulacje
