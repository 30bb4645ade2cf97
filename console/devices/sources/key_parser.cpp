#include "devices/sources/key_parser.hpp"

#include <utility>

#include "core/cp852.hpp"

namespace symulacje {
namespace {

constexpr char kEsc = '\x1b';

// Keys of "CSI n ~" (xterm, VT220) and of rxvt's "CSI n ^", "CSI n $" and
// "CSI n @" (the same keys with Ctrl and Shift); 0 for a number no key has.
std::uint8_t tilde_key(int n) {
  // clang-format off
  switch (n) {
    case 1: case 7: return scan_code::kHome;
    case 2: return scan_code::kInsert;
    case 3: return scan_code::kDelete;
    case 4: case 8: return scan_code::kEnd;
    case 5: return scan_code::kPageUp;
    case 6: return scan_code::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return scan_code::function_key(n - 10);
    case 17: case 18: case 19: case 20: case 21: return scan_code::function_key(n - 11);
    case 23: return scan_code::kF11;
    case 24: return scan_code::kF12;
    default: return 0;
  }
  // clang-format on
}

// The final letter of a cursor key or F1-F4 after CSI or SS3, with or
// without modifier parameters; 0 for another letter.
std::uint8_t letter_key(char c) {
  // clang-format off
  switch (c) {
    case 'A': case 'a': return scan_code::kUp;  // lower case: rxvt with Shift or Ctrl
    case 'B': case 'b': return scan_code::kDown;
    case 'C': case 'c': return scan_code::kRight;
    case 'D': case 'd': return scan_code::kLeft;
    case 'H': return scan_code::kHome;
    case 'F': return scan_code::kEnd;
    case 'P': return scan_code::function_key(1);
    case 'Q': return scan_code::function_key(2);
    case 'R': return scan_code::function_key(3);
    case 'S': return scan_code::function_key(4);
    case 'Z': return scan_code::kShiftTab;
    default: return 0;
  }
  // clang-format on
}

std::vector<int> parameters(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  bool in_sub_parameter = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (!in_sub_parameter && value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      out.push_back(value);
      value = 0;
      any = false;
      in_sub_parameter = false;
    } else if (c == ':') {
      in_sub_parameter = true;  // modifier details; the key is in the main part
    }
  }
  if (any || !out.empty()) out.push_back(value);
  return out;
}

}  // namespace

void KeyParser::feed(std::string_view bytes, Millis now) {
  if (bytes.empty()) return;
  if (position_ > 0) {
    pending_.erase(0, position_);
    position_ = 0;
  }
  pending_.append(bytes);
  last_input_ = now;
}

std::optional<Millis> KeyParser::deadline() const {
  if (!has_pending()) return std::nullopt;
  return last_input_ + kEscapeTimeout;
}

std::optional<std::vector<int>> KeyParser::take_device_attributes() {
  return std::exchange(device_attributes_, std::nullopt);
}

std::optional<Key> KeyParser::next(Millis now) {
  while (has_pending()) {
    const std::string_view rest = std::string_view(pending_).substr(position_);
    Step step = parse(rest);
    if (step.kind == Kind::Incomplete) {
      if (now < last_input_ + kEscapeTimeout) return std::nullopt;
      // Nothing more came: the first byte stands alone (a lone Escape, or
      // a UTF-8 sequence cut short), and what follows it is read afresh.
      const auto byte = static_cast<std::uint8_t>(rest[0]);
      step = {Kind::KeyFound, 1, plain_key(byte)};
    }
    position_ += step.used;
    if (step.kind == Kind::KeyFound) return step.key;
  }
  return std::nullopt;
}

KeyParser::Step KeyParser::parse(std::string_view in) {
  const auto first = static_cast<std::uint8_t>(in[0]);
  if (first == '\r' || first == '\n') {
    if (line_ends_.second_half(first)) return {Kind::Ignored, 1, {}};
    return {Kind::KeyFound, 1, typed_key(first)};
  }
  line_ends_.other();
  // The Backspace key sends DEL on most terminals, ^H on some.
  if (first == keys::kDelete || first == keys::kBackspace) return {Kind::KeyFound, 1, plain_key(keys::kBackspace)};
  if (first == kEsc) {
    if (in.size() < 2) return {Kind::Incomplete, 0, {}};
    switch (in[1]) {
      case '[': return parse_csi(in);
      case 'O': return parse_ss3(in);
      case 'P':
      case ']':
      case '_':
      case '^':
      case 'X': {
        // A control string (a terminal's report): skipped up to its end,
        // the string terminator or, after OSC, a bell.
        for (std::size_t i = 2; i < in.size(); ++i) {
          if (in[i] == '\a' && in[1] == ']') return {Kind::Ignored, i + 1, {}};
          if (in[i] == kEsc) {
            if (i + 1 >= in.size()) return {Kind::Incomplete, 0, {}};
            if (in[i + 1] == '\\') return {Kind::Ignored, i + 2, {}};
          }
        }
        return {Kind::Incomplete, 0, {}};
      }
      default:
        // Escape, then a key of its own (Alt with a key sends them so).
        return {Kind::KeyFound, 1, plain_key(keys::kEscape)};
    }
  }
  if (first < 0x80) return {Kind::KeyFound, 1, plain_key(first)};
  if (const char32_t typed = high_bytes_[first - 0x80u]; typed != 0) return {Kind::KeyFound, 1, typed_key(typed)};
  const Utf8Step step = decode_utf8(in);
  if (step.used == 0) return {Kind::Incomplete, 0, {}};
  if (!step.valid) return {Kind::KeyFound, 1, plain_key(first)};
  return {Kind::KeyFound, step.used, typed_key(step.code_point)};
}

KeyParser::Step KeyParser::parse_csi(std::string_view in) {
  if (in.size() < 3) return {Kind::Incomplete, 0, {}};
  if (in[2] == '[') {
    // The Linux console's F1-F5: "\x1b[[A" to "\x1b[[E".
    if (in.size() < 4) return {Kind::Incomplete, 0, {}};
    if (in[3] >= 'A' && in[3] <= 'E')
      return {Kind::KeyFound, 4, extended_key(scan_code::function_key(in[3] - 'A' + 1))};
    return {Kind::Ignored, 4, {}};
  }
  std::size_t i = 2;
  const bool private_marker = in[i] >= 0x3C && in[i] <= 0x3F;
  const char marker = private_marker ? in[i] : '\0';
  if (private_marker) ++i;
  const std::size_t parameters_start = i;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const std::size_t parameters_end = i;
  // rxvt ends Shift-modified editing keys with '$', which is otherwise an
  // intermediate byte.
  const bool rxvt_dollar = i < in.size() && in[i] == '$' && !private_marker && i > parameters_start;
  while (!rxvt_dollar && i < in.size() && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
  if (i >= in.size()) return {Kind::Incomplete, 0, {}};
  const char final_byte = in[i];
  if (!rxvt_dollar &&
      (static_cast<unsigned char>(final_byte) < 0x40 || static_cast<unsigned char>(final_byte) > 0x7E)) {
    // Not a sequence after all: Escape, and the rest as typed.
    return {Kind::KeyFound, 1, plain_key(keys::kEscape)};
  }
  const std::size_t used = i + 1;
  const std::vector<int> params = parameters(in.substr(parameters_start, parameters_end - parameters_start));
  if (marker == '?' && final_byte == 'c') {
    device_attributes_ = params;
    return {Kind::Ignored, used, {}};
  }
  if (private_marker) return {Kind::Ignored, used, {}};
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    const std::uint8_t scan = params.empty() ? 0 : tilde_key(params[0]);
    if (scan == 0) return {Kind::Ignored, used, {}};
    return {Kind::KeyFound, used, extended_key(scan)};
  }
  if (const std::uint8_t scan = letter_key(final_byte)) return {Kind::KeyFound, used, extended_key(scan)};
  return {Kind::Ignored, used, {}};
}

KeyParser::Step KeyParser::parse_ss3(std::string_view in) {
  std::size_t i = 2;
  // Some terminals put a modifier number between "\x1bO" and the letter.
  while (i < in.size() && in[i] >= '0' && in[i] <= '9') ++i;
  if (i >= in.size()) return {Kind::Incomplete, 0, {}};
  const char c = in[i];
  const std::size_t used = i + 1;
  if (const std::uint8_t scan = letter_key(c); scan != 0 && c != 'Z') return {Kind::KeyFound, used, extended_key(scan)};
  // The numeric keypad in application mode.
  if (c == 'M') return {Kind::KeyFound, used, plain_key(keys::kEnter)};
  if (c >= 'p' && c <= 'y') return {Kind::KeyFound, used, plain_key(static_cast<std::uint8_t>('0' + (c - 'p')))};
  switch (c) {
    case 'j': return {Kind::KeyFound, used, plain_key('*')};
    case 'k': return {Kind::KeyFound, used, plain_key('+')};
    case 'l': return {Kind::KeyFound, used, plain_key(',')};
    case 'm': return {Kind::KeyFound, used, plain_key('-')};
    case 'n': return {Kind::KeyFound, used, plain_key('.')};
    case 'o': return {Kind::KeyFound, used, plain_key('/')};
    default: return {Kind::Ignored, used, {}};
  }
}

}  // namespace symulacje
