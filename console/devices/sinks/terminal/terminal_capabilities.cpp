/*
 * Picks how pictures are drawn from environment values and the terminal's own answer, with half
 * blocks as the fallback when neither settles it.
 */
#include "devices/sinks/terminal/terminal_capabilities.hpp"

#include <algorithm>
#include <string_view>

namespace symulacje {

bool speaks_kitty_graphics(const TerminalIdentity& identity) {
  const std::string_view term = identity.term != nullptr ? identity.term : "";
  if (term == "xterm-kitty" || term == "xterm-ghostty") return true;
  // Comparing prefixes also catches names such as "screen-256color"; substr accepts a term shorter
  // than the prefix.
  const bool multiplexed = identity.tmux != nullptr || term.substr(0, 6) == "screen" || term.substr(0, 4) == "tmux";
  return identity.kitty_window_id != nullptr && *identity.kitty_window_id != '\0' && !multiplexed;
}

// For {62, 4, 22} the 62 is skipped and the 4 found; {4} alone gives false. The size test keeps
// begin() + 1 valid for an empty list.
bool attributes_list_sixel(const std::vector<int>& attributes) {
  // The first number is the terminal's class, not an attribute.
  return attributes.size() > 1 && std::find(attributes.begin() + 1, attributes.end(), 4) != attributes.end();
}

PictureKind choose_pictures(std::optional<PictureKind> forced, const TerminalIdentity& identity,
                            const std::optional<std::vector<int>>& attributes, bool sixel_built) {
  if (forced) return *forced == PictureKind::Sixel && !sixel_built ? PictureKind::Blocks : *forced;
  if (speaks_kitty_graphics(identity)) return PictureKind::Kitty;
  if (sixel_built && attributes && attributes_list_sixel(*attributes)) return PictureKind::Sixel;
  return PictureKind::Blocks;
}

}  // namespace symulacje
