// Keys of a scripted run: standard input as UTF-8 text, one character a
// key. When standard input is a terminal (one whose TERM is dumb), keys come
// a line at a time as the terminal edits them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/key.hpp"
#include "devices/input_source.hpp"

namespace symulacje {

// Turns a stream of UTF-8 bytes into keys: one character a key, as its code
// page 852 byte ('?' for characters it lacks; a byte that is not valid UTF-8
// is a key of that byte's value). "\n", "\r" and "\r\n" are one Enter each.
class Utf8KeyDecoder {
 public:
  void feed(std::string_view bytes) { pending_.append(bytes); }
  // The next key; nullopt when more bytes are needed (or, with
  // `at_end`, when none are left).
  std::optional<Key> next(bool at_end);

 private:
  std::string pending_;
  std::size_t position_ = 0;
  LineEnds line_ends_;
};

class PipedKeys final : public InputSource {
 public:
  explicit PipedKeys(int input_fd) : input_fd_(input_fd) {}

  // Throws DeviceError when standard input cannot be read.
  void collect(InputEvents& events) override;
  bool ended() const override { return input_ended_; }
  bool ends_input() const override { return true; }
  int descriptor() const override;
  bool waits_itself() const override;
  void wait(int timeout_ms) override;

 private:
  // Reads what is there, waiting for it with `wait`; false when nothing came.
  bool fill(bool wait);

  int input_fd_;
  Utf8KeyDecoder decoder_;
  bool input_ended_ = false;  // read to its end, every key taken
  bool read_to_end_ = false;
};

}  // namespace symulacje
