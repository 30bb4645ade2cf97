// PNG images and deflated data, made with libpng and zlib in a module of
// their own (libsymulacje_png.so, beside the programs), so that only runs
// that write a graphics snapshot or show a kitty picture load those
// libraries. These are its entry points, looked up by name; the loader
// (png_encoder.cpp) and the module both include this header, so the two
// sides agree on the types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/palette.hpp"

#define SYMULACJE_PNG_MODULE_FILE "libsymulacje_png.so"

extern "C" {

enum : int { kPngWritten = 0, kPngFailed = 1, kPngOutOfMemory = 2 };

// The image (one colour number a pixel, row by row) as an 8-bit indexed,
// non-interlaced PNG whose palette entry n is palette[n], in `out`:
// kPngWritten; kPngFailed with the reason in `out` when libpng failed;
// kPngOutOfMemory when memory ran out. libpng's messages never reach
// standard error.
int symulacje_png_encode(const std::uint8_t* pixels, int width, int height, const symulacje::Rgb* palette, int colours,
                         std::string* out);

// `size` bytes as one zlib stream, compressed for speed, in `out`; false
// when zlib failed.
bool symulacje_png_deflate(const std::uint8_t* data, std::size_t size, std::string* out);
}
