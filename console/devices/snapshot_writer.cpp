/*
 * Saves the screen to numbered files. The display's mode decides the form: a PNG while graphics
 * are open, otherwise one file of characters and one of attributes under the same number. The text
 * forms are built as strings first, while the PNG goes row by row through libpng to the open file.
 */
#include "devices/snapshot_writer.hpp"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/cp852.hpp"
#include "core/palette.hpp"
#include "devices/device_error.hpp"

namespace symulacje {

std::string text_snapshot(const TextScreen& screen) {
  std::string out;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column)
      append_utf8(out, cp852_glyph(screen.at(column, row).ch));
    out += '\n';
  }
  return out;
}

std::string attribute_snapshot(const TextScreen& screen) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(TextScreen::kRows * (TextScreen::kColumns * 2 + 1));
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const std::uint8_t a = screen.at(column, row).attr;
      // High four bits first: attribute 0x1e is written as "1e".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

void write_png(const std::filesystem::path& path, const Framebuffer& fb) {
  // Owning the file here closes it on each throw below as well as on return.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw DeviceError(DeviceError::Kind::Snapshot, "cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw DeviceError(DeviceError::Kind::Snapshot, "libpng could not start");
  }
  // A libpng error in the calls below jumps back here with a nonzero value. The jump runs no
  // destructors, so keep objects that need one out of the code below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw DeviceError(DeviceError::Kind::Snapshot, "libpng failed writing " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i) palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // One byte per pixel, a palette index, with rows kWidth bytes apart.
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(fb.data() + y * Framebuffer::kWidth));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

SnapshotWriter::SnapshotWriter(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error)
    throw DeviceError(DeviceError::Kind::Snapshot,
                      "cannot make the directory " + directory_.string() + ": " + error.message());
}

int SnapshotWriter::take(const Display& display) {
  char name[16];
  // Counted before writing, so the first is 001 and a failed PNG still uses up its number. Each
  // writer starts again at 001 and replaces files of the same name.
  std::snprintf(name, sizeof name, "%03d", ++taken_);
  const std::filesystem::path base = directory_ / name;
  if (display.graphics_mode) {
    write_png(base.string() + ".png", display.graphics);
  } else {
    std::ofstream(base.string() + ".txt", std::ios::binary) << text_snapshot(display.text);
    std::ofstream(base.string() + ".attr", std::ios::binary) << attribute_snapshot(display.text);
  }
  return taken_;
}

}  // namespace symulacje
