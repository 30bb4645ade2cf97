/*
 * Builds the whole PNG in memory by appending to one string: signature, header, palette, pixels,
 * end mark. The pixel rows are gathered first, since the zlib stream needs their total size to
 * flag its last block and their Adler-32 as its trailer. The chunk helper frames each part with
 * its length and CRC.
 */
#include "devices/platform/stored_png.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/palette.hpp"

namespace symulacje {
namespace {

constexpr std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = crc_table();

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = kCrcTable[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG and the zlib trailer want; the stored block lengths below go
// low byte first.
void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, std::string_view type, std::string_view data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written: the CRC covers type and data only.
  const std::size_t start = out.size();
  out.append(type);
  out.append(data);
  put32(out, crc32(std::string_view(out).substr(start)));
}

}  // namespace

std::string stored_png(const std::uint8_t* colours, int width, int height) {
  std::string out = "\x89PNG\r\n\x1A\n";
  std::string header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header += {8, 3, 0, 0, 0};  // 8 bits of palette index, no interlace
  chunk(out, "IHDR", header);
  std::string palette;
  for (const Rgb& c : kPalette) palette += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  chunk(out, "PLTE", palette);

  // Each row is filter type 0 and its pixels.
  const auto row = static_cast<std::size_t>(width);
  std::string raw;
  raw.reserve((row + 1) * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(colours + y * row), row);
  }
  std::string zlib = "\x78\x01";
  // Both sums stay below 65521, so each fits its 16-bit half of the trailer.
  std::uint32_t a = 1, b = 0;  // Adler-32 of the raw bytes
  for (char c : raw) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t done = 0;
  // A stored block's length has 16 bits: 640x480 gives 641 * 480 = 307680 bytes, so four blocks of
  // 65535 and a last of 45540. The body runs once even for no rows, which still need a final
  // block.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
    const bool last = done + length == raw.size();
    zlib += static_cast<char>(last ? 1 : 0);
    zlib += {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
    // The format repeats the length as its one's complement.
    zlib += {static_cast<char>(~length & 0xFF), static_cast<char>((~length >> 8) & 0xFF)};
    zlib.append(raw, done, length);
    done += length;
  } while (done < raw.size());
  put32(zlib, (b << 16) | a);
  chunk(out, "IDAT", zlib);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace symulacje
