// A run's input written as the text of a link to it (index.html#NAME:TEXT):
// the keys the program took, in order, and the clock readings it made.
//   A-Z a-z 0-9 - .   that character's key
//   ~                 Enter
//   _                 a blank
//   *HH               any other key: its code page 852 byte in hexadecimal
//                     (Backspace *08, Escape *1B, ł *88, the letter ~ *7E)
//   !HH               a function or cursor key: its scan code (F1 !3B)
//   (N)KEY            KEY taken at the Nth check for a key (kbhit, in
//                     orbita's flight) since the key before it; a key
//                     without it was read at a key wait
//   $N;               the clock read N seconds
//   =  +              the clock read as the time before, or a second later
//   /                 the input ended here
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/key.hpp"

namespace symulacje {

struct LinkEvent {
  enum class Kind { Key, Clock };
  Kind kind = Kind::Key;
  Key key;
  // Key: the check it was taken at, counted from 1 since the key before;
  // 0 for a key read at a key wait.
  int check = 0;
  // Clock: the seconds read.
  std::uint32_t seconds = 0;
  bool operator==(const LinkEvent&) const = default;
};

// One event as the link writes it; a reading after `previous` as = or +
// where it can be.
std::string link_text(const LinkEvent& event, std::optional<std::uint32_t> previous);

// What ends the text of a run whose input ended.
inline constexpr std::string_view kInputEndedText = "/";

struct ReadLink {
  std::vector<LinkEvent> events;
  // The input ends after the events: the text says so, or goes on with
  // something that is no event (the events before it are all that is read).
  bool input_ends = false;
};

ReadLink read_link(std::string_view text);

}  // namespace symulacje
