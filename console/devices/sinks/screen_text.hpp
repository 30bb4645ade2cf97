// What the page offers as text beside its picture, for copying and for
// screen readers: the text screen as lines, or the texts drawn on the
// graphics surface.
#pragma once

#include <cstdint>
#include <string>

#include "core/framebuffer.hpp"
#include "core/text_screen.hpp"

namespace symulacje {

// The text screen as UTF-8 lines as the text snapshot has them, each
// without its trailing blanks, and without the blank lines at the end.
std::string screen_text(const TextScreen& screen);

// The texts that still show on the surface (outtextxy's and the console's),
// UTF-8, one line for each height they were written at, top to bottom, and
// left to right within it: texts less than 4 pixels apart are joined,
// others parted by a blank. Empty when the surface holds no text.
std::string surface_text(const Framebuffer& surface);

// The same of the texts drawn with outtextxy alone: what the picture says,
// without the console's text, which the page's log says as it is written.
std::string drawn_text(const Framebuffer& surface);

// A number that changes when the picture drawn on the surface changes, and
// not when console text is written, moved or cleared (its cells count as
// background): so a screen reader can be told of a new picture, not of
// every key echoed on the surface.
std::uint64_t drawing_signature(const Framebuffer& surface);

}  // namespace symulacje
