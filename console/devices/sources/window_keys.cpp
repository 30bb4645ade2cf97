/*
 * Translates the two kinds of keyboard input SDL gives, key presses and typed text, and keeps no
 * state. A press is tried as a function key, then against the fixed table, the keypad and last as
 * Ctrl with a letter. Text is cut into characters, each of which makes one key. A press that
 * matches nothing yields no key, so a character that also arrives as text is not counted twice.
 */
#include "devices/sources/window_keys.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "core/cp852.hpp"

namespace symulacje {
namespace {

// clang-format off
constexpr std::array<std::pair<SDL_Keycode, Key>, 15> kKeys = {{
    {SDLK_UP, extended_key(scan_code::kUp)},         {SDLK_DOWN, extended_key(scan_code::kDown)},
    {SDLK_LEFT, extended_key(scan_code::kLeft)},     {SDLK_RIGHT, extended_key(scan_code::kRight)},
    {SDLK_HOME, extended_key(scan_code::kHome)},     {SDLK_END, extended_key(scan_code::kEnd)},
    {SDLK_PAGEUP, extended_key(scan_code::kPageUp)}, {SDLK_PAGEDOWN, extended_key(scan_code::kPageDown)},
    {SDLK_INSERT, extended_key(scan_code::kInsert)}, {SDLK_DELETE, extended_key(scan_code::kDelete)},
    {SDLK_RETURN, plain_key(keys::kEnter)},          {SDLK_KP_ENTER, plain_key(keys::kEnter)},
    {SDLK_BACKSPACE, plain_key(keys::kBackspace)},   {SDLK_ESCAPE, plain_key(keys::kEscape)},
    {SDLK_TAB, plain_key(keys::kTab)},
}};
// The keypad with Num Lock off; with it on the keys type digits, as text.
constexpr std::array<std::pair<SDL_Keycode, Key>, 10> kKeypad = {{
    {SDLK_KP_7, extended_key(scan_code::kHome)},     {SDLK_KP_8, extended_key(scan_code::kUp)},
    {SDLK_KP_9, extended_key(scan_code::kPageUp)},   {SDLK_KP_4, extended_key(scan_code::kLeft)},
    {SDLK_KP_6, extended_key(scan_code::kRight)},    {SDLK_KP_1, extended_key(scan_code::kEnd)},
    {SDLK_KP_2, extended_key(scan_code::kDown)},     {SDLK_KP_3, extended_key(scan_code::kPageDown)},
    {SDLK_KP_0, extended_key(scan_code::kInsert)},   {SDLK_KP_PERIOD, extended_key(scan_code::kDelete)},
}};
// clang-format on

}  // namespace

std::optional<Key> translate_key_press(SDL_Keycode key, Uint16 modifiers) {
  // The codes from F1 to F10 are consecutive, so F3 gives 2 + 1 = 3.
  if (key >= SDLK_F1 && key <= SDLK_F10) return extended_key(scan_code::function_key(key - SDLK_F1 + 1));
  for (const auto& [code, mapped] : kKeys)
    if (code == key) return mapped;
  // The keypad's Enter is in kKeys and so works whatever Num Lock says.
  if (!(modifiers & KMOD_NUM))
    for (const auto& [code, mapped] : kKeypad)
      if (code == key) return mapped;
  // Ctrl with Alt is AltGr on many layouts, which types letters as text.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
    return control_key(static_cast<char32_t>(key));
  // Reached by letters without Ctrl, by letters with Ctrl and Alt, and by F11 and F12.
  return std::nullopt;
}

// `utf8` must be a zero-terminated string and not null; an empty one gives no keys.
std::vector<Key> translate_text(const char* utf8) {
  std::vector<Key> out;
  std::string_view rest(utf8);
  while (!rest.empty()) {
    const Utf8Step step = decode_utf8(rest);
    // A step of 0 bytes would never shorten `rest`, so the loop has to stop here.
    if (step.used == 0) {  // cut short: no character of its own
      out.push_back(plain_key('?'));
      break;
    }
    rest.remove_prefix(step.used);
    // Invalid bytes become one '?' for each step, and the text after them is still read.
    out.push_back(step.valid ? typed_key(step.code_point) : plain_key('?'));
  }
  return out;
}

}  // namespace symulacje
