/*
 * Turns SDL key presses and typed text into the key codes the programs read. translate_key_press
 * handles function and cursor keys and the control codes, and gives nothing for the rest, which
 * reaches translate_text as the characters SDL reports. The two split the keyboard between them: a
 * key answered by both would arrive twice.
 */
#include "devices/window/window_keys.hpp"

#include <string_view>

#include "core/cp852.hpp"

namespace symulacje {
namespace {

WindowKey plain(std::uint8_t code) { return WindowKey{Key{code, false}}; }
WindowKey extended(std::uint8_t scan) { return WindowKey{Key{scan, true}}; }

std::optional<std::uint8_t> keypad_scan_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_7: return 71;
    case SDLK_KP_8: return 72;
    case SDLK_KP_9: return 73;
    case SDLK_KP_4: return 75;
    case SDLK_KP_6: return 77;
    case SDLK_KP_1: return 79;
    case SDLK_KP_2: return 80;
    case SDLK_KP_3: return 81;
    case SDLK_KP_0: return 82;
    case SDLK_KP_PERIOD: return 83;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<WindowKey> translate_key_press(SDL_Keycode key, Uint16 modifiers) {
  // SDL numbers F1 to F10 in sequence, so F3 gives 59 + 2 = 61; F11 and F12 fall through to no
  // key.
  if (key >= SDLK_F1 && key <= SDLK_F10) return extended(static_cast<std::uint8_t>(59 + (key - SDLK_F1)));
  switch (key) {
    case SDLK_UP: return extended(72);
    case SDLK_DOWN: return extended(80);
    case SDLK_LEFT: return extended(75);
    case SDLK_RIGHT: return extended(77);
    case SDLK_HOME: return extended(71);
    case SDLK_END: return extended(79);
    case SDLK_PAGEUP: return extended(73);
    case SDLK_PAGEDOWN: return extended(81);
    case SDLK_INSERT: return extended(82);
    case SDLK_DELETE: return extended(83);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return plain(keys::kEnter);
    case SDLK_BACKSPACE: return plain(keys::kBackspace);
    case SDLK_ESCAPE: return plain(keys::kEscape);
    case SDLK_TAB: return plain(keys::kTab);
    default: break;
  }
  // With Num Lock on the keypad types digits, which arrive as text.
  if (!(modifiers & KMOD_NUM))
    if (const auto scan = keypad_scan_code(key)) return extended(*scan);
  // Ctrl with Alt is AltGr on many layouts, which types letters as text.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z) {
    // The formula below would give the same code, 3, but Ctrl-C alone also sets the flag in
    // WindowKey.
    if (key == SDLK_c) return WindowKey{Key{3, false}, true};
    return plain(static_cast<std::uint8_t>(key - SDLK_a + 1));
  }
  return std::nullopt;
}

std::vector<WindowKey> translate_text(const char* utf8) {
  std::vector<WindowKey> out;
  std::string_view rest(utf8);
  while (!rest.empty()) {
    const Utf8Step step = decode_utf8(rest);
    if (step.used == 0) {  // cut short: no character of its own
      out.push_back(plain('?'));
      break;
    }
    // At least one byte is used here, even for an invalid sequence, so each pass shortens the text
    // and the loop ends.
    rest.remove_prefix(step.used);
    // A bad sequence and a character CP852 lacks both become one question mark, so neither is
    // dropped silently.
    const auto byte = step.valid ? unicode_to_cp852(step.code_point) : std::nullopt;
    out.push_back(plain(byte ? *byte : static_cast<std::uint8_t>('?')));
  }
  return out;
}

}  // namespace symulacje
