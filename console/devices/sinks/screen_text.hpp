// What the page offers as text beside its picture, for copying and for
// screen readers: the text screen as lines, or the texts drawn on the
// graphics surface.
#pragma once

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

}  // namespace symulacje
