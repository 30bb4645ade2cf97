// Keys typed into an SDL window, turned into the keys the program reads:
// the same codes a terminal gives for the same keys.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "core/key.hpp"

namespace symulacje {

// A key press that types no text: function, cursor and editing keys (two
// codes, 0 then the scan code), Enter, Backspace, Escape, Tab, the keypad's
// cursor keys with Num Lock off, and Ctrl with a letter (its control code;
// Ctrl-C is the user's interrupt). Printable keys give nothing here; their
// text arrives on its own.
std::optional<Key> translate_key_press(SDL_Keycode key, Uint16 modifiers);

// Typed text (UTF-8): one key per character, its code page 852 byte, or
// '?' for a character code page 852 lacks.
std::vector<Key> translate_text(const char* utf8);

}  // namespace symulacje
