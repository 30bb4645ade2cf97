// The PNG module: libpng and zlib behind two plain functions.
#include "devices/modules/png_module.hpp"

#include <png.h>
#include <zlib.h>

#include <vector>

namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flush(png_structp) {}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool symulacje_png_encode(const std::uint8_t* pixels, int width, int height,
                                                                 const symulacje::Rgb* palette, int colours,
                                                                 std::string* out) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    *out = "libpng could not start";
    return false;
  }
  // libpng reports its failures by jumping here; nothing with a destructor
  // is made between the jump's target and its sources.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *out = "libpng failed";
    return false;
  }
  png_set_write_fn(png, out, &append, &flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  for (int i = 0; i < colours && i < 256; ++i) entries[i] = {palette[i].r, palette[i].g, palette[i].b};
  png_set_PLTE(png, info, entries, colours);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::ptrdiff_t>(y) * width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

__attribute__((visibility("default"))) bool symulacje_png_deflate(const std::uint8_t* data, std::size_t size,
                                                                  std::string* out) {
  uLongf packed_size = compressBound(static_cast<uLong>(size));
  std::vector<Bytef> packed(packed_size);
  if (compress2(packed.data(), &packed_size, data, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK) return false;
  out->assign(reinterpret_cast<const char*>(packed.data()), packed_size);
  return true;
}
}
