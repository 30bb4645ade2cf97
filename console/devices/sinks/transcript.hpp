// The screen of a scripted run as text: everything written to it copied to
// standard output as UTF-8, in the order written, nothing else shown. When
// the transcript shows on the terminal the keys are typed in, that
// terminal's own echo is off for the run, since the transcript shows every
// reply already.
#pragma once

#include <string>
#include <string_view>

#include "devices/screen_sink.hpp"

namespace symulacje {

class Transcript final : public ScreenSink {
 public:
  Transcript(int output_fd, int input_fd);

  // Written out at each key wait; throws DeviceError when it cannot be.
  void show(const Moment& moment) override;
  bool timed() const override { return false; }
  void text_written(std::string_view cp852) override;
  void shutdown() override;

 private:
  void flush();

  int output_fd_;
  std::string pending_;
  bool output_lost_ = false;  // said once; nothing more is written
};

}  // namespace symulacje
