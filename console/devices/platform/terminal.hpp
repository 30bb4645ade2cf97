// The terminal of a terminal run, as its sources and sinks share it: taken
// over for the run (raw keys, the alternate screen, put back on every way
// out: devices/platform/terminal_session.hpp), written to, and measured.
#pragma once

#include <string_view>

#include "devices/device_part.hpp"

namespace symulacje {

class Terminal final : public DevicePart {
 public:
  // The text screen's size, and the smallest terminal a run can use.
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Takes the terminal over at once. Throws DeviceError (Unavailable) when
  // the descriptors are not a terminal.
  Terminal(int input_fd, int output_fd);

  int input_fd() const { return input_fd_; }
  int output_fd() const { return output_fd_; }
  // Throws DeviceError (Output) when the terminal does not take it.
  void write(std::string_view bytes) const;

  // Reads the terminal's size again; true when it changed.
  bool measure();
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The size in pixels, 0 when the terminal does not say.
  int pixel_width() const { return pixel_width_; }
  int pixel_height() const { return pixel_height_; }
  // Smaller than the screen: nothing of it can be shown.
  bool too_small() const { return columns_ < kColumns || rows_ < kRows; }

  // The terminal as the run found it while another program uses it, and
  // this run's again.
  void hand_over();
  void take_back();
  // Puts the terminal back as it was, then writes `farewell` on its normal
  // screen. Throws DeviceError (Output) when that cannot be written.
  void end(std::string_view farewell);

 private:
  int input_fd_;
  int output_fd_;
  int columns_ = kColumns, rows_ = kRows;
  int pixel_width_ = 0, pixel_height_ = 0;
};

}  // namespace symulacje
