// Scripted runs: keys from standard input as UTF-8, everything written to
// the screen copied to standard output as UTF-8, nothing shown.
#pragma once

#include <string>

#include "devices/device.hpp"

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
  bool after_carriage_return_ = false;
};

class HeadlessDevice : public Device {
 public:
  // Keys typed into a terminal (one whose TERM is dumb) come a line at a
  // time as the terminal edits them; when the transcript goes to the same
  // terminal, its own echo is off for the run, since the transcript shows
  // every reply already.
  HeadlessDevice(int input_fd, int output_fd);

  void present(const Display& display) override;
  std::optional<Key> read_key() override;
  bool key_ready() override;
  void text_written(std::string_view cp852) override;
  void shutdown(const Display& display) override;

 private:
  // Reads what is there (waiting for it with `wait`); false when nothing
  // came. Throws DeviceError when standard input cannot be read.
  bool fill(bool wait);
  // Throws DeviceError when the transcript cannot be written.
  void flush();

  int input_fd_;
  int output_fd_;
  Utf8KeyDecoder decoder_;
  std::optional<Key> lookahead_;  // decoded by key_ready, not yet read
  bool input_ended_ = false;
  std::string transcript_;
  bool output_lost_ = false;  // said once; nothing more is written
};

}  // namespace symulacje
