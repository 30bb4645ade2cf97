// One key as the keyboard delivers it.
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
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kTab = 9;
}  // namespace keys

}  // namespace symulacje
