// The page's half of a run in the browser (web/page.js provides it as
// Module.page), in WebAssembly builds for the browser only. A key wait and
// a long drawing give the page its turn (Asyncify unwinds the program and
// resumes it), so the page never freezes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/sources/page_keys.hpp"

namespace symulacje::page {

// Shows a picture of colour numbers, row by row.
void show(const std::uint8_t* colours, int width, int height);

// A key typed on the page: its name as the browser gives it ("a", "Enter",
// "F1") and its modifiers.
struct TypedKey {
  std::string name;
  KeyModifiers modifiers;
};
// The keys typed so far, up to `most` of them: many at once, so that a long
// paste costs one call for many keys.
std::vector<TypedKey> take_keys(int most);
// Whether keys typed wait to be taken.
bool keys_waiting();
// Ctrl-C was typed, whatever keys came before it.
bool interrupted();

// The text of the link whose run this one replays
// (devices/sources/run_link.hpp), "" for none.
std::string replay();
// What the run took, as a link's text; `key` for a key. False once the run
// is too long for a link, and nothing more is wanted.
bool written(const std::string& text, bool key);
// The replayed run's events are all given: the run is the user's now.
void replayed();

// Text as the program wrote it (UTF-8), for the page's screen reader log.
void write(const std::string& utf8);
// What the screen shows as text, for copying and reading: the text
// screen's lines, or on the graphics surface the texts drawn there.
void screen_text(const std::string& utf8, bool graphics);
// What the graphics surface shows, for the log read to a screen reader at a
// key wait: the texts drawn on it, and a number that grows with each new
// picture.
void surface(const std::string& utf8, int picture);

// Until a key comes or `ms` milliseconds pass.
void wait(int ms);
// Lets the page show what was drawn and take its events, at once after.
void pause();

}  // namespace symulacje::page
