// Keys typed on the page, as the browser names them, become the keys the
// programs read: the codes the window and the terminal give.
#include "devices/sources/page_keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace symulacje {
namespace {

Key plain(std::uint8_t code) { return plain_key(code); }
Key extended(std::uint8_t scan) { return extended_key(scan); }

TEST(PageKeys, NamedCharactersAndControlKeysBecomeTheOldCodes) {
  struct Case {
    std::string key;
    KeyModifiers modifiers;
    std::optional<Key> expected;
  };
  const KeyModifiers none, ctrl{true, false, false}, alt{false, true, false}, altgr{true, true, false},
      meta{false, false, true};
  const Case cases[] = {
      {"a", none, plain('a')},
      {"Z", none, plain('Z')},
      {" ", none, plain(' ')},
      {"5", none, plain('5')},
      {"ą", none, plain(0xA5)},
      {"Ł", none, plain(0x9D)},
      {"ż", altgr, plain(0xBE)},  // AltGr + z on the Polish programmer's layout
      {"ó", alt, plain(0xA2)},    // Option + o, then o, on a Mac
      {"€", none, plain('?')},
      {"Enter", none, plain(13)},
      {"Backspace", none, plain(8)},
      {"Escape", none, plain(27)},
      {"Tab", none, plain(9)},
      {"F1", none, extended(59)},
      {"F10", none, extended(68)},
      {"ArrowUp", none, extended(72)},
      {"ArrowDown", none, extended(80)},
      {"ArrowLeft", none, extended(75)},
      {"ArrowRight", none, extended(77)},
      {"Home", none, extended(71)},
      {"Delete", none, extended(83)},
      {"c", ctrl, plain(keys::kCtrlC)},
      {"C", ctrl, plain(keys::kCtrlC)},
      {"a", ctrl, plain(1)},
      {"z", ctrl, plain(26)},
      // Nothing the programs read: left to the browser.
      {"1", ctrl, std::nullopt},
      {"c", meta, std::nullopt},
      {"F11", none, std::nullopt},
      {"Shift", none, std::nullopt},
      {"Dead", none, std::nullopt},
      {"Unidentified", none, std::nullopt},
      {"", none, std::nullopt},
      {"\xC4", none, std::nullopt},  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(translate_page_key(c.key, c.modifiers), c.expected) << c.key;
}

}  // namespace
}  // namespace symulacje
