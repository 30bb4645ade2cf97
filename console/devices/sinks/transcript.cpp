#include "devices/sinks/transcript.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/cp852.hpp"
#include "devices/device_error.hpp"
#include "devices/platform/tty_session.hpp"
#include "devices/platform/write_all.hpp"

namespace symulacje {
namespace {

void without_echo(termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL); }

}  // namespace

Transcript::Transcript(int output_fd, int input_fd) : output_fd_(output_fd) {
  // Only where the transcript shows on the same terminal: typing into a
  // terminal whose run writes elsewhere stays visible.
  if (::isatty(input_fd) && ::isatty(output_fd)) tty_session::begin(input_fd, output_fd, &without_echo, "", "");
}

void Transcript::show(const Moment& moment) {
  if (moment.why != Moment::Why::Frame) flush();
}

void Transcript::text_written(std::string_view cp852) {
  for (char c : cp852) append_utf8(pending_, cp852_to_unicode(static_cast<unsigned char>(c)));
  if (pending_.size() >= 1 << 16) flush();
}

void Transcript::flush() {
  if (pending_.empty() || output_lost_) return;
  const int error = write_all(output_fd_, pending_);
  pending_.clear();
  if (error == 0) return;
  output_lost_ = true;
  if (error == EPIPE) throw DeviceError(DeviceError::Kind::ReaderGone, "standard output was closed by its reader");
  throw DeviceError(DeviceError::Kind::Output, std::string("cannot write to standard output: ") + std::strerror(error));
}

void Transcript::shutdown() {
  // The terminal's echo comes back first, whatever becomes of the transcript.
  tty_session::end({});
  flush();
}

}  // namespace symulacje
