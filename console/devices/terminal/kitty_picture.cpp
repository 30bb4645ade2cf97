/*
 * Turns a grid of colour numbers into a kitty graphics command and builds the command that removes
 * the image. Pixels go through the palette to RGB bytes, then zlib, then base64, and the text is
 * cut into escape sequences. Nothing is written here: callers get the bytes, or an empty string if
 * compression fails.
 */
#include "devices/terminal/kitty_picture.hpp"

#include <zlib.h>

#include <vector>

#include "core/palette.hpp"

namespace symulacje {
namespace {

// Terminals take the image data in pieces of at most this many characters.
constexpr std::size_t kChunk = 4096;

std::string base64(const std::vector<unsigned char>& data) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes left over are padded with '=' to four characters: the single byte 0x4D gives
  // "TQ==".
  if (i < data.size()) {
    const bool two = i + 1 < data.size();
    const unsigned v = (unsigned{data[i]} << 16) | (two ? unsigned{data[i + 1]} << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string encode_kitty(const ColourGrid& grid, int columns, int rows, int image_id) {
  std::vector<unsigned char> rgb;
  rgb.reserve(grid.colours.size() * 3);
  for (std::uint8_t c : grid.colours) {
    const Rgb colour = kPalette[c & 15];
    rgb.push_back(colour.r);
    rgb.push_back(colour.g);
    rgb.push_back(colour.b);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  // compress2 has set packed_size to the real length; without the cut, the unused tail would be
  // encoded too.
  packed.resize(packed_size);
  const std::string payload = base64(packed);

  std::string out;
  // 5000 characters go out as 4096 with m=1, then 904 with m=0; only the first piece carries the
  // image's keys.
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,o=z,q=2,C=1,i=" + std::to_string(image_id) + ",s=" + std::to_string(grid.width) +
             ",v=" + std::to_string(grid.height) + ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
    } else {
      out += "q=2,";
    }
    out += last ? "m=0;" : "m=1;";
    out += payload.substr(at, kChunk);
    out += "\x1b\\";
    if (last) break;
  }
  return out;
}

std::string kitty_delete(int image_id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(image_id) + "\x1b\\"; }

}  // namespace symulacje
