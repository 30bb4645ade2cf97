#include "devices/sinks/terminal/terminal_charset.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/cp852.hpp"
#include "devices/sinks/terminal/cell_colours.hpp"

namespace symulacje {
namespace {

// clang-format off
// The look-alikes of the pictures that code page 852's control bytes 0x00
// to 0x1F show, in byte order (faces, suits, notes, arrows, ...).
constexpr char kLowLookAlikes[32] = {
    ' ', 'o', 'O', 'v', '*', '&', '^', '.',
    '#', 'o', '#', 'm', 'f', 'd', 'd', '*',
    '>', '<', '|', '!', 'P', 'S', '-', '|',
    '^', 'v', '>', '<', 'L', '-', '^', 'v',
};
// The same for 0x7F, a house.
constexpr char kHouseLookAlike = '^';
// The look-alikes of the characters of code page 852's bytes 0x80 to 0xFF,
// in byte order.
constexpr char kHighLookAlikes[128] = {
    'C', 'u', 'e', 'a', 'a', 'u', 'c', 'c',
    'l', 'e', 'O', 'o', 'i', 'Z', 'A', 'C',
    'E', 'L', 'l', 'o', 'o', 'L', 'l', 'S',
    's', 'O', 'U', 'T', 't', 'L', 'x', 'c',
    'a', 'i', 'o', 'u', 'A', 'a', 'Z', 'z',
    'E', 'e', '-', 'z', 'C', 's', '<', '>',
    '#', '#', '#', '|', '+', 'A', 'A', 'E',
    'S', '+', '|', '+', '+', 'Z', 'z', '+',
    '+', '+', '+', '+', '-', '+', 'A', 'a',
    '+', '+', '+', '+', '+', '=', '+', '*',
    'd', 'D', 'D', 'E', 'd', 'N', 'I', 'I',
    'e', '+', '+', '#', '#', 'T', 'U', '#',
    'O', 's', 'O', 'N', 'n', 'n', 'S', 's',
    'R', 'U', 'r', 'U', 'y', 'Y', 't', '\'',
    '-', '"', ',', '^', '^', 'S', '/', ',',
    'o', '"', '\'', 'u', 'R', 'r', '#', ' ',
};
// clang-format on

// Treats "utf8", "UTF-8" and the like alike.
std::string normalized(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// One character through a converter; nullopt when it has no equivalent.
std::optional<std::string> convert(iconv_t converter, const std::string& in) {
  std::string out(16, '\0');
  char* in_at = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
    return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::string utf32(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace

std::string ascii_look_alike(char32_t glyph) {
  if (glyph < 0x80) return std::string(1, static_cast<char>(glyph));
  if (const auto byte = unicode_to_cp852(glyph)) return std::string(1, kHighLookAlikes[*byte - 0x80]);
  if (glyph == cp852_glyph(0x7F)) return std::string(1, kHouseLookAlike);
  for (std::uint8_t byte = 1; byte < 0x20; ++byte)
    if (glyph == cp852_glyph(byte)) return std::string(1, kLowLookAlikes[byte]);
  return "?";
}

TerminalCharset TerminalCharset::from_locale() {
  // The character type part alone, and only while it is read: the rest of
  // the locale (numbers with a decimal comma) and the process's own locale
  // afterwards stay "C", so numbers are read and written as ever.
  const std::string previous = ::setlocale(LC_CTYPE, nullptr);
  const char* name = ::setlocale(LC_CTYPE, "") != nullptr ? ::nl_langinfo(CODESET) : "ANSI_X3.4-1968";
  TerminalCharset charset(name);
  ::setlocale(LC_CTYPE, previous.c_str());
  return charset;
}

TerminalCharset::TerminalCharset(const std::string& name) : name_(name), utf8_(normalized(name) == "UTF8") {
  if (utf8_) return;
  const iconv_t out = ::iconv_open(name.c_str(), "UTF-32LE");
  const iconv_t in = ::iconv_open("UTF-32LE", name.c_str());
  const auto no_converter = reinterpret_cast<iconv_t>(-1);
  std::vector<char32_t> glyphs = {kUpperHalfBlock, kLowerHalfBlock, kFullBlock};
  for (int byte = 0; byte < 256; ++byte) glyphs.push_back(cp852_glyph(static_cast<std::uint8_t>(byte)));
  for (char32_t glyph : glyphs) {
    std::optional<std::string> bytes;
    if (out != no_converter) bytes = convert(out, utf32(glyph));
    // A set the C library does not know is ASCII.
    if (glyph < 0x80 && !bytes) bytes = std::string(1, static_cast<char>(glyph));
    sent_[glyph] = bytes ? std::pair{*bytes, true} : std::pair{ascii_look_alike(glyph), false};
  }
  if (in != no_converter) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
      const auto text = convert(in, std::string(1, static_cast<char>(byte)));
      if (!text || text->size() != 4) continue;
      char32_t c = 0;
      for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<unsigned char>((*text)[static_cast<std::size_t>(i)]);
      if (c >= 0xA0) typed_[static_cast<std::size_t>(byte - 0x80)] = c;
    }
  }
  if (out != no_converter) ::iconv_close(out);
  if (in != no_converter) ::iconv_close(in);
}

bool TerminalCharset::has(char32_t glyph) const {
  if (utf8_) return true;
  const auto it = sent_.find(glyph);
  return it != sent_.end() && it->second.second;
}

void TerminalCharset::append(std::string& out, char32_t glyph) const {
  if (utf8_) {
    append_utf8(out, glyph);
    return;
  }
  const auto it = sent_.find(glyph);
  out += it != sent_.end() ? it->second.first : ascii_look_alike(glyph);
}

}  // namespace symulacje
