/*
 * Looks the browser's key name up in a table of named keys, and failing that takes it as the text
 * of a single character. That character becomes a control code when Ctrl is down without Alt, and
 * a typed key otherwise. Nothing is kept between calls, so the result depends on the name and the
 * modifiers alone.
 */
#include "devices/sources/page_keys.hpp"

#include <array>
#include <utility>

#include "core/cp852.hpp"

namespace symulacje {
namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, Key>, 24> kNamed = {{
    {"F1", extended_key(scan_code::function_key(1))},  {"F2", extended_key(scan_code::function_key(2))},
    {"F3", extended_key(scan_code::function_key(3))},  {"F4", extended_key(scan_code::function_key(4))},
    {"F5", extended_key(scan_code::function_key(5))},  {"F6", extended_key(scan_code::function_key(6))},
    {"F7", extended_key(scan_code::function_key(7))},  {"F8", extended_key(scan_code::function_key(8))},
    {"F9", extended_key(scan_code::function_key(9))},  {"F10", extended_key(scan_code::function_key(10))},
    {"ArrowUp", extended_key(scan_code::kUp)},         {"ArrowDown", extended_key(scan_code::kDown)},
    {"ArrowLeft", extended_key(scan_code::kLeft)},     {"ArrowRight", extended_key(scan_code::kRight)},
    {"Home", extended_key(scan_code::kHome)},          {"End", extended_key(scan_code::kEnd)},
    {"PageUp", extended_key(scan_code::kPageUp)},      {"PageDown", extended_key(scan_code::kPageDown)},
    {"Insert", extended_key(scan_code::kInsert)},      {"Delete", extended_key(scan_code::kDelete)},
    {"Enter", plain_key(keys::kEnter)},                {"Backspace", plain_key(keys::kBackspace)},
    {"Escape", plain_key(keys::kEscape)},              {"Tab", plain_key(keys::kTab)},
}};
// clang-format on

}  // namespace

std::optional<Key> translate_page_key(std::string_view key, KeyModifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  // The match is exact and looks at neither Ctrl nor Alt, so Ctrl with "Enter" is still a plain
  // Enter.
  for (const auto& [name, named] : kNamed)
    if (key == name) return named;
  // One decoded character must use up the whole name: "ą" is two bytes and uses both, while
  // "Shift" uses one byte of five and is refused below.
  const Utf8Step step = decode_utf8(key);
  // A name of more than one character is a key that types nothing ("Shift",
  // "Dead", "Unidentified").
  if (step.used == 0 || step.used != key.size() || !step.valid) return std::nullopt;
  const char32_t c = step.code_point;
  // Ctrl with Alt is AltGr on many layouts, which types letters as text.
  if (modifiers.ctrl && !modifiers.alt) {
    // Shift or Caps Lock must not change the control code, so capitals are folded first: 'C' is
    // 0x43 - 0x41 + 0x61 = 0x63, 'c'.
    const char32_t lower = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
    if (lower < U'a' || lower > U'z') return std::nullopt;
    return control_key(lower);
  }
  // Control characters count only under their names in the table, not as text.
  if (c < U' ') return std::nullopt;
  return typed_key(c);
}

}  // namespace symulacje
