/*
 * Builds a message from pieces in a fixed buffer and sends it to standard error. report() passes
 * an ErrorLine to the escaping function as its output, and the destructor writes what is left when
 * report() returns.
 */
#include "runtime/report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/printable.hpp"
#include "devices/platform/program_location.hpp"

namespace symulacje {
namespace {

// A line gathered in a buffer of fixed size and written to standard error
// whenever it fills.
class ErrorLine {
 public:
  ErrorLine() = default;
  ErrorLine(const ErrorLine&) = delete;
  ErrorLine& operator=(const ErrorLine&) = delete;
  ~ErrorLine() { flush(); }

  void operator()(std::string_view piece) {
    while (!piece.empty()) {
      // Flushed only when more is to come: a line of 1500 bytes writes 1024 here and leaves 476
      // for the destructor.
      if (used_ == sizeof buffer_) flush();
      const std::size_t n = std::min(piece.size(), sizeof buffer_ - used_);
      piece.copy(buffer_ + used_, n);
      used_ += n;
      piece.remove_prefix(n);
    }
  }

 private:
  void flush() {
    std::fwrite(buffer_, 1, used_, stderr);
    std::fflush(stderr);
    used_ = 0;
  }

  char buffer_[1024];
  std::size_t used_ = 0;
};

}  // namespace

std::string_view program_name() {
  const char* given = program_invocation_short_name;
  if (given != nullptr && *given != '\0') return given;
  // Made on the first call that finds no name given at the start, then kept, so the returned view
  // stays valid.
  static const std::string own = [] {
    const std::string name = running_program_name();
    return name.empty() ? std::string("symulacje") : name;
  }();
  return own;
}

void report(std::string_view line) {
  ErrorLine out;
  escape_for_message(program_name(), out);
  out(": ");
  escape_for_message(line, out);
  out("\n");
}

}  // namespace symulacje
