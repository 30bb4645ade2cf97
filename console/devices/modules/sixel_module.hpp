// Sixel images made with libsixel, in a module of their own
// (libsymulacje_sixel.so, beside the programs), so that only runs that show
// sixel pictures load libsixel. Its one entry point is looked up by name;
// the loader (sixel_picture.cpp) and the module both include this header.
#pragma once

#include <cstdint>
#include <string>

#include "core/palette.hpp"

#define SYMULACJE_SIXEL_MODULE_FILE "libsymulacje_sixel.so"

extern "C" {

// The image (one colour number a pixel, row by row) as one sixel image whose
// palette is exactly `palette`, in `out`; false when libsixel failed.
bool symulacje_sixel_encode(const std::uint8_t* pixels, int width, int height, const symulacje::Rgb* palette,
                            int colours, std::string* out);
}
