// Keys typed on the page, as the browser names them in its keyboard events
// ("a", "ą", "Enter", "F1", "ArrowUp"), turned into the keys the program
// reads: the same codes the window and the terminal give for the same keys.
#pragma once

#include <optional>
#include <string_view>

#include "core/key.hpp"

namespace symulacje {

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// nullopt for a key the programs have no use for (Shift alone, Ctrl with
// what is not a letter, the system's Meta or Command shortcuts), which the
// page leaves to the browser. A typed character (also with Alt, or AltGr,
// which browsers report as Ctrl with Alt) is its code page 852 byte, or '?'
// for a character code page 852 lacks, as elsewhere; Ctrl with a letter its
// control code (Ctrl-C the user's interrupt).
std::optional<Key> translate_page_key(std::string_view key, KeyModifiers modifiers);

}  // namespace symulacje
