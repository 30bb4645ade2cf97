// Code page 852, the screen's byte encoding, and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace symulacje {

// The character a byte stands for in text (control bytes stay controls).
char32_t cp852_to_unicode(std::uint8_t byte);
// What a screen cell holding the byte shows: control bytes are pictures.
char32_t cp852_glyph(std::uint8_t byte);
// The byte for a character, if code page 852 has it.
std::optional<std::uint8_t> unicode_to_cp852(char32_t cp);

void append_utf8(std::string& out, char32_t cp);
std::string cp852_to_utf8(std::string_view bytes);

// One step of UTF-8 decoding at the start of `in`. A valid sequence gives its
// code point; an invalid byte gives that byte (valid = false, used = 1); a
// sequence cut short by the end of `in` gives used = 0.
struct Utf8Step {
  char32_t code_point;
  std::size_t used;
  bool valid;
};
Utf8Step decode_utf8(std::string_view in);

}  // namespace symulacje
