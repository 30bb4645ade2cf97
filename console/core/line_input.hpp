// The keyboard line the formatted reads consume: typed with echo and
// editing, ended by Enter; what a read leaves stays for the next one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/key.hpp"

namespace symulacje {

class LineInput {
 public:
  // Longest line the editor takes; further keys are ignored until Enter.
  static constexpr std::size_t kMaxLine = 127;

  using ReadKey = std::function<std::optional<Key>()>;  // nullopt: end of input
  using Echo = std::function<void(std::string_view)>;

  LineInput(ReadKey read_key, Echo echo) : read_key_(std::move(read_key)), echo_(std::move(echo)) {}

  // The next unread character, reading a new line when none is left; -1 at
  // the end of the input.
  int peek();
  int get();
  // What is left of the current line, without reading a new one.
  std::string_view rest() const { return std::string_view(line_).substr(position_); }
  void consume(std::size_t count) { position_ = std::min(line_.size(), position_ + count); }
  // Skips white space, reading new lines as needed; false at the end of input.
  bool skip_white_space();
  bool ended() const { return ended_ && position_ >= line_.size(); }

 private:
  void read_line();

  ReadKey read_key_;
  Echo echo_;
  std::string line_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

}  // namespace symulacje
