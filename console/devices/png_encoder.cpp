/*
 * Encodes a framebuffer as a PNG in memory: libpng passes its output piece by piece to a callback
 * that grows one string.
 */
#include "devices/png_encoder.hpp"

#include <png.h>

#include "core/palette.hpp"
#include "devices/device_error.hpp"

namespace symulacje {
namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Given explicitly because libpng, passed null instead, would use its default flush, which treats
// the string's pointer as a FILE*.
void no_flush(png_structp) {}

}  // namespace

std::string encode_png(const Framebuffer& fb) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw DeviceError(DeviceError::Kind::Snapshot, "libpng could not start");
  }
  // A libpng error in the calls below jumps back here; png and info are not reassigned after this
  // point, so both still hold what must be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw DeviceError(DeviceError::Kind::Snapshot, "libpng failed to encode the picture");
  }
  png_set_write_fn(png, &bytes, &append, &no_flush);
  png_set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i) palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // One byte per pixel: with 640 columns, row 2 starts at byte 1280.
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(fb.data() + y * Framebuffer::kWidth));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace symulacje
