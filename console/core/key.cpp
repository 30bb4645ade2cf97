/*
 * Turns typed characters and Ctrl-letter pairs into plain keys of one byte.
 */
#include "core/key.hpp"

#include "core/cp852.hpp"

namespace symulacje {

Key typed_key(char32_t character) {
  if (character == U'\r' || character == U'\n') return plain_key(keys::kEnter);
  const auto byte = unicode_to_cp852(character);
  return plain_key(byte ? *byte : static_cast<std::uint8_t>('?'));
}

Key control_key(char32_t letter) {
  const char32_t lower = letter >= U'A' && letter <= U'Z' ? letter - U'A' + U'a' : letter;
  // Needs a letter: C is lowered to c, then 99 - 97 + 1 = 3.
  return plain_key(static_cast<std::uint8_t>(lower - U'a' + 1));
}

}  // namespace symulacje
