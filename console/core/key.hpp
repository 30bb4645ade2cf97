// The keys of the old keyboard, as every input source delivers them: a code
// page 852 byte for a typed character or a control key, or a scan code for
// a function, cursor or editing key (which a program reads as 0, then the
// scan code). Terminal bytes, piped text, window events and page events all
// become these, through the helpers below.
#pragma once

#include <cstdint>

namespace symulacje {

struct Key {
  // A code page 852 byte, or for an extended key its scan code.
  std::uint8_t code = 0;
  // A function, cursor or editing key: read as 0, then the scan code.
  bool extended = false;
  bool operator==(const Key&) const = default;
};

namespace keys {
constexpr std::uint8_t kCtrlC = 3;  // a source takes it for the user's interrupt
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLinefeed = 10;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kDelete = 127;  // what a terminal's Backspace key sends
}  // namespace keys

namespace scan_code {
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
// Fn for n from 1 to 12.
constexpr std::uint8_t function_key(int n) { return static_cast<std::uint8_t>(n <= 10 ? kF1 + n - 1 : kF11 + n - 11); }
}  // namespace scan_code

constexpr Key plain_key(std::uint8_t code) { return Key{code, false}; }
constexpr Key extended_key(std::uint8_t scan) { return Key{scan, true}; }

// A character typed: its code page 852 byte, or '?' for one the code page
// lacks. The line ends "\r" and "\n" are Enter.
Key typed_key(char32_t character);

// Ctrl held with a letter (either case): the letter's control code, Ctrl-A
// 1 to Ctrl-Z 26 (Ctrl-C among them, which sources take for an interrupt).
Key control_key(char32_t letter);

// Typed text ends its lines with "\r", "\n" or both: a "\r\n" pair is one
// Enter. Every character or byte typed goes through here, in order.
class LineEnds {
 public:
  // Whether this is the "\n" of a "\r\n" pair, which is no key of its own.
  bool second_half(char32_t typed) {
    const bool after_carriage_return = after_carriage_return_;
    after_carriage_return_ = typed == U'\r';
    return after_carriage_return && typed == U'\n';
  }
  // Something typed that is not a character (a key's escape sequence).
  void other() { after_carriage_return_ = false; }

 private:
  bool after_carriage_return_ = false;
};

}  // namespace symulacje
