/*
 * Ties one pair of descriptors to the terminal session and turns the error numbers of failed
 * writes into DeviceError. The session begins before the first measurement, and handing over,
 * taking back and ending are passed on to it.
 */
#include "devices/platform/terminal.hpp"

#include <sys/ioctl.h>

#include <cstring>
#include <string>

#include "devices/device_error.hpp"
#include "devices/platform/terminal_session.hpp"
#include "devices/platform/write_all.hpp"

namespace symulacje {
namespace {

[[noreturn]] void lost(int error) {
  throw DeviceError(DeviceError::Kind::Output, std::string("cannot write to the terminal: ") + std::strerror(error));
}

}  // namespace

Terminal::Terminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  terminal_session::begin(input_fd_, output_fd_);
  measure();
}

void Terminal::write(std::string_view bytes) const {
  if (const int error = write_all(output_fd_, bytes)) lost(error);
}

// A failed query or a zero column or row count keeps the last known size, at first 80x25, and so
// returns false. A change in pixels alone counts too, as when 80x25 stays but the cells grow.
bool Terminal::measure() {
  const int columns = columns_, rows = rows_, pixel_width = pixel_width_, pixel_height = pixel_height_;
  winsize size{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    pixel_width_ = size.ws_xpixel;
    pixel_height_ = size.ws_ypixel;
  }
  return columns != columns_ || rows != rows_ || pixel_width != pixel_width_ || pixel_height != pixel_height_;
}

void Terminal::hand_over() { terminal_session::hand_over(); }

void Terminal::take_back() { terminal_session::take_back(); }

void Terminal::end(std::string_view farewell) {
  if (const int error = terminal_session::end(farewell)) lost(error);
}

}  // namespace symulacje
