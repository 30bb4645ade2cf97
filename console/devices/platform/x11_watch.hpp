// What the X server does to a window behind SDL's back. Xlib's own answer
// to a lost connection is to print and exit from inside whatever call met
// it, and to a protocol error on a window someone else destroyed, to print
// "X Error of failed request" and exit; here both are only noted, and the
// canvas turns them into the run's end in order.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "core/key.hpp"

namespace symulacje::x11_watch {

// Before SDL opens its connection: lost connections are noted, not fatal.
void prepare();
// Watches the display and window of `window` when SDL shows it through X11;
// does nothing for another video driver.
void watch(SDL_Window* window);
void forget(SDL_Window* window);

// The connection to the X server is gone; nothing more can be asked of it.
bool display_lost();
// The window was destroyed by someone else (seen as its DestroyNotify or an
// error on it).
bool window_destroyed(SDL_Window* window);
// The descriptor of the connection `window` is shown through, -1 when it
// is not an X11 one.
int connection_fd(SDL_Window* window);
// Looks at an event SDL passes on from the window system: notes a window
// destroyed, and gives the keys SDL drops (Linefeed, which is Enter here).
std::optional<Key> take_event(const SDL_Event& event);

}  // namespace symulacje::x11_watch
