/*
 * Turns the key name and modifiers of a page's keyboard event into a key for the run, or into
 * nothing where the event types nothing. Named keys are looked up in two tables first; a name that
 * is exactly one character goes on to become a control code or a code page 852 byte. No state is
 * kept between events.
 */
#include "devices/browser/page_keys.hpp"

#include <array>
#include <utility>

#include "core/cp852.hpp"

namespace symulacje {
namespace {

PageKey plain(std::uint8_t code) { return PageKey{Key{code, false}}; }
PageKey extended(std::uint8_t scan) { return PageKey{Key{scan, true}}; }

// clang-format off
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 20> kExtended = {{
    {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66}, {"F9", 67},
    {"F10", 68}, {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77}, {"Home", 71},
    {"End", 79}, {"PageUp", 73}, {"PageDown", 81}, {"Insert", 82}, {"Delete", 83},
}};
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kControls = {{
    {"Enter", keys::kEnter}, {"Backspace", keys::kBackspace}, {"Escape", keys::kEscape}, {"Tab", keys::kTab},
}};
// clang-format on

}  // namespace

std::optional<PageKey> translate_page_key(std::string_view key, KeyModifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  // The tables come before the decoding: "F1" is two characters and would otherwise be dropped as
  // a name that types nothing.
  for (const auto& [name, scan] : kExtended)
    if (key == name) return extended(scan);
  for (const auto& [name, code] : kControls)
    if (key == name) return plain(code);
  const Utf8Step step = decode_utf8(key);
  // A name of more than one character is a key that types nothing ("Shift",
  // "Dead", "Unidentified").
  if (step.used == 0 || step.used != key.size() || !step.valid) return std::nullopt;
  const char32_t c = step.code_point;
  // Ctrl with Alt is AltGr on many layouts, which types letters as text.
  if (modifiers.ctrl && !modifiers.alt) {
    // Both cases of a letter give one control code: "A" and "a" end as 1, "z" as 26.
    const char32_t lower = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
    if (lower < U'a' || lower > U'z') return std::nullopt;
    // The formula below would also give 3, but without the flag set here.
    if (lower == U'c') return PageKey{Key{3, false}, true};
    return plain(static_cast<std::uint8_t>(lower - U'a' + 1));
  }
  if (c < U' ') return std::nullopt;
  const auto byte = unicode_to_cp852(c);
  return plain(byte ? *byte : static_cast<std::uint8_t>('?'));
}

}  // namespace symulacje
