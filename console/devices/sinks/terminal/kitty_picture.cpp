/*
 * Writes a colour grid as kitty graphics sequences. encode_kitty expands the colour numbers to RGB
 * bytes, deflates them if it can, turns them into base64 and cuts that into pieces, of which only
 * the first describes the image. The id given there is what kitty_delete later needs.
 */
#include "devices/sinks/terminal/kitty_picture.hpp"

#include <optional>
#include <string_view>

#include "core/palette.hpp"
#include "devices/platform/png_encoder.hpp"

namespace symulacje {
namespace {

// Terminals take the image data in pieces of at most this many characters.
constexpr std::size_t kChunk = 4096;

std::string base64(std::string_view data) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Through unsigned char, or bytes above 127 would be sign-extended and spoil the neighbouring
  // digits.
  const auto byte = [&data](std::size_t i) { return unsigned{static_cast<unsigned char>(data[i])}; };
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < data.size()) {
    const bool two = i + 1 < data.size();
    // One or two bytes are left, padded to four characters: the single byte 255 gives digits 63
    // and 48, so "/w==".
    const unsigned v = (byte(i) << 16) | (two ? byte(i + 1) << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string encode_kitty(const ColourGrid& grid, int columns, int rows, int image_id) {
  std::string rgb;
  rgb.reserve(grid.colours.size() * 3);
  for (std::uint8_t c : grid.colours) {
    const Rgb colour = kPalette[c & 15];
    rgb.push_back(static_cast<char>(colour.r));
    rgb.push_back(static_cast<char>(colour.g));
    rgb.push_back(static_cast<char>(colour.b));
  }
  const std::optional<std::string> packed = deflate_fast(rgb);
  // The o=z key below depends on the same test, so the header matches the data sent.
  const std::string payload = base64(packed ? *packed : rgb);

  std::string out;
  // The at == 0 test sends one sequence even for an empty payload. The step is a multiple of 4, so
  // no base64 group is split between pieces.
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += std::string("a=T,f=24,") + (packed ? "o=z," : "") + "q=2,C=1,i=" + std::to_string(image_id) +
             ",s=" + std::to_string(grid.width) + ",v=" + std::to_string(grid.height) +
             ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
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
