/*
 * Converts a run's input to link text and back. link_text writes one event and relies on its
 * caller for the clock reading before it; read_link walks a whole text and tracks that reading
 * itself. The reading helpers take what they understand off the front of a view. read_link moves
 * `text` on only past a complete event, so at the first thing it cannot read some text is left
 * over, and that is how it knows that the input ends there.
 */
#include "devices/sources/run_link.hpp"

namespace symulacje {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Shared by writer and reader, which must agree on it. Characters with a meaning of their own in a
// link, such as '~', '_' and '*', must stay out.
bool is_plain(std::uint8_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') || code == '-' ||
         code == '.';
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// Looks at the first two characters only and ignores what follows: "1B" gives 1 * 16 + 11 = 27.
std::optional<std::uint8_t> hex_byte(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const auto high = hex_digit(text[0]), low = hex_digit(text[1]);
  if (!high || !low) return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

// Decimal digits up to `end`, at most `limit`; the text after `end` stays.
std::optional<std::uint64_t> number_before(std::string_view& text, char end, std::uint64_t limit) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Checked after each digit, so with 32-bit limits the 64-bit value is refused long before it
    // could overflow.
    if (value > limit) return std::nullopt;
  }
  // Needs at least one digit and then `end`; on failure `text` is left as it was.
  if (i == 0 || i >= text.size() || text[i] != end) return std::nullopt;
  text.remove_prefix(i + 1);
  return value;
}

// One key from the front of `text`, which loses it.
std::optional<Key> read_key(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  const char c = text.front();
  if (is_plain(static_cast<std::uint8_t>(c))) {
    text.remove_prefix(1);
    return Key{static_cast<std::uint8_t>(c), false};
  }
  if (c == '~' || c == '_') {
    text.remove_prefix(1);
    return Key{c == '~' ? keys::kEnter : static_cast<std::uint8_t>(' '), false};
  }
  if (c == '*' || c == '!') {
    const auto byte = hex_byte(text.substr(1));
    if (!byte) return std::nullopt;
    text.remove_prefix(3);
    return Key{*byte, c == '!'};
  }
  return std::nullopt;
}

}  // namespace

std::string link_text(const LinkEvent& event, std::optional<std::uint32_t> previous) {
  if (event.kind == LinkEvent::Kind::Clock) {
    if (previous && event.seconds == *previous) return "=";
    // After 41 a reading of 42 is "+" and one of 43 is "$43;". The largest value is excluded
    // because adding one would wrap to 0, and read_link refuses a '+' there.
    if (previous && *previous != 0xFFFFFFFFu && event.seconds == *previous + 1) return "+";
    std::string out = "$";
    out += std::to_string(event.seconds);
    out += ';';
    return out;
  }
  std::string out;
  if (event.check > 0) {
    out += '(';
    out += std::to_string(event.check);
    out += ')';
  }
  const std::uint8_t code = event.key.code;
  // Tested before the plain characters, since a scan code can equal a letter's code: 0x41 would
  // otherwise be written as A.
  if (event.key.extended) {
    out += {'!', kHex[code >> 4], kHex[code & 15]};
  } else if (is_plain(code)) {
    out += static_cast<char>(code);
  } else if (code == keys::kEnter) {
    out += '~';
  } else if (code == ' ') {
    out += '_';
  } else {
    out += {'*', kHex[code >> 4], kHex[code & 15]};
  }
  return out;
}

ReadLink read_link(std::string_view text) {
  ReadLink link;
  std::optional<std::uint32_t> previous;
  while (!text.empty()) {
    LinkEvent event;
    const char c = text.front();
    // Leaves the mark in `text`, which sets input_ends below.
    if (text.starts_with(kInputEndedText)) break;
    if (c == '$') {
      std::string_view rest = text.substr(1);
      const auto seconds = number_before(rest, ';', 0xFFFFFFFFu);
      if (!seconds) break;
      event = LinkEvent{LinkEvent::Kind::Clock, {}, 0, static_cast<std::uint32_t>(*seconds)};
      text = rest;
    } else if (c == '=' || c == '+') {
      // Both marks refer to an earlier reading, so without one they are no event.
      if (!previous || (c == '+' && *previous == 0xFFFFFFFFu)) break;
      text.remove_prefix(1);
      event = LinkEvent{LinkEvent::Kind::Clock, {}, 0, *previous + (c == '+' ? 1u : 0u)};
    } else {
      std::string_view rest = text;
      if (c == '(') {
        rest.remove_prefix(1);
        // The limit keeps the count within an int. Zero is refused because in an event it means a
        // key read at a key wait, which is written without brackets.
        const auto check = number_before(rest, ')', 1u << 30);
        if (!check || *check == 0) break;
        event.check = static_cast<int>(*check);
      }
      const auto key = read_key(rest);
      if (!key) break;
      event.key = *key;
      text = rest;
    }
    // Keys leave the reading alone, so "$5;a+" still gives 5 and then 6.
    if (event.kind == LinkEvent::Kind::Clock) previous = event.seconds;
    link.events.push_back(event);
  }
  link.input_ends = !text.empty();
  return link;
}

}  // namespace symulacje
