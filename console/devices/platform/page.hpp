// The page's half of a run in the browser (web/page.js provides it as
// Module.page), in WebAssembly builds for the browser only. A key wait and
// a long drawing give the page its turn (Asyncify unwinds the program and
// resumes it), so the page never freezes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devices/sources/page_keys.hpp"

namespace symulacje::page {

// Shows a picture of colour numbers, row by row.
void show(const std::uint8_t* colours, int width, int height);
// The next key the page took, if any: its name as the browser gives it
// ("a", "Enter", "F1") and its modifiers.
struct TypedKey {
  std::string name;
  KeyModifiers modifiers;
};
std::optional<TypedKey> take_key();
// Text as the program wrote it (UTF-8), for the page's screen reader log.
void write(const std::string& utf8);
// What the screen shows as text, for copying and reading: the text
// screen's lines, or on the graphics surface the texts drawn there.
void screen_text(const std::string& utf8, bool graphics);
// Until a key comes or `ms` milliseconds pass.
void wait(int ms);
// Lets the page show what was drawn and take its events, at once after.
void pause();

}  // namespace symulacje::page
