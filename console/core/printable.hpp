// Text as a message may quote it: control characters (C0, DEL and C1) and
// bytes that are not UTF-8 written as C escapes ("\n", "\x1b"), so that a
// message stays one line and sends the terminal no command, whatever value
// it quotes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/cp852.hpp"

namespace symulacje {

// Hands `text` to `put` in pieces, each character that needs it escaped;
// needs no memory of its own, so that it can tell a run that has run out.
template <class Put>
void escape_for_message(std::string_view text, Put&& put) {
  while (!text.empty()) {
    const Utf8Step step = decode_utf8(text);
    const std::size_t used = step.used == 0 ? 1 : step.used;
    const char32_t c = step.code_point;
    if (step.used > 0 && step.valid && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      put(text.substr(0, used));
    } else if (step.valid && c == '\n') {
      put("\\n");
    } else if (step.valid && c == '\t') {
      put("\\t");
    } else if (step.valid && c == '\r') {
      put("\\r");
    } else {
      for (std::size_t i = 0; i < used; ++i) {
        char code[8];
        const int size = std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(text[i]));
        put(std::string_view(code, static_cast<std::size_t>(size)));
      }
    }
    text.remove_prefix(used);
  }
}

inline std::string printable(std::string_view text) {
  std::string out;
  escape_for_message(text, [&](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace symulacje
