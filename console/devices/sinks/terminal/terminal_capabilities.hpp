// What a terminal can show, decided from what it says of itself.
#pragma once

#include <optional>
#include <vector>

#include "devices/settings.hpp"

namespace symulacje {

// The values of the environment variables that name the terminal; null
// when unset.
struct TerminalIdentity {
  const char* term = nullptr;             // TERM
  const char* kitty_window_id = nullptr;  // KITTY_WINDOW_ID
  const char* tmux = nullptr;             // TMUX
};

// Whether the terminal is one that shows kitty graphics. Inside tmux a
// KITTY_WINDOW_ID inherited from the outer terminal does not count: tmux
// passes no kitty images on.
bool speaks_kitty_graphics(const TerminalIdentity& identity);
// Whether an answer to the primary device attributes query lists sixel
// graphics (attribute 4).
bool attributes_list_sixel(const std::vector<int>& attributes);

// The picture kind to use: a forced kind (sixel only when the build has it),
// else kitty for kitty terminals, sixel when the terminal's attributes list
// it, half blocks otherwise.
PictureKind choose_pictures(std::optional<PictureKind> forced, const TerminalIdentity& identity,
                            const std::optional<std::vector<int>>& attributes, bool sixel_built);

}  // namespace symulacje
