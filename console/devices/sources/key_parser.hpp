// Bytes typed at a terminal into keys: UTF-8 text into code page 852 bytes,
// the escape sequences of function, cursor and editing keys into extended
// keys, the Backspace key's DEL into Backspace, and a lone Escape into 27
// once no sequence has followed it in time. Time is passed in, so the
// Escape wait is the caller's clock. The one parser of terminal bytes: the
// terminal device and a window run's starting terminal both read through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/key.hpp"

namespace symulacje {

// Milliseconds of a monotonic clock.
using Millis = std::int64_t;

class KeyParser {
 public:
  // Longer than any gap inside one sequence from a terminal, short enough
  // that Escape still feels immediate.
  static constexpr Millis kEscapeTimeout = 50;

  void feed(std::string_view bytes, Millis now);
  // The next key; nullopt when none is complete at `now`.
  std::optional<Key> next(Millis now);
  // When the bytes waiting now turn into keys by themselves (an Escape, or
  // a sequence cut short); nullopt when no bytes wait.
  std::optional<Millis> deadline() const;
  bool has_pending() const { return position_ < pending_.size(); }

  // The parameters of the terminal's last answer to a primary device
  // attributes query ("\x1b[?62;4;22c" gives 62, 4, 22), once.
  std::optional<std::vector<int>> take_device_attributes();

  // What the bytes from 0x80 up stand for when the terminal types a set of
  // single bytes (ISO-8859-2, say): 0 for a byte read as UTF-8 still.
  void set_high_bytes(const std::array<char32_t, 128>& characters) { high_bytes_ = characters; }

 private:
  enum class Kind { KeyFound, Ignored, Incomplete };
  struct Step {
    Kind kind;
    std::size_t used;
    Key key;
  };
  Step parse(std::string_view in);
  Step parse_csi(std::string_view in);
  Step parse_ss3(std::string_view in);

  std::string pending_;
  std::size_t position_ = 0;
  Millis last_input_ = 0;
  LineEnds line_ends_;
  std::optional<std::vector<int>> device_attributes_;
  std::array<char32_t, 128> high_bytes_{};
};

}  // namespace symulacje
