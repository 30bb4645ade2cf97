#include "runtime/report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/cp852.hpp"
#include "devices/platform/program_location.hpp"

namespace symulacje {
namespace {

// Hands `text` to `put` in pieces, each character that needs it escaped.
template <class Put>
void escape(std::string_view text, Put&& put) {
  while (!text.empty()) {
    const Utf8Step step = decode_utf8(text);
    const std::size_t used = step.used == 0 ? 1 : step.used;
    const char32_t c = step.code_point;
    if (step.used > 0 && step.valid && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      put(text.substr(0, used));
    } else if (step.valid && c == '\n') {
      put("\\n");
    } else if (step.valid && c == '\t') {
      put("\\t");
    } else if (step.valid && c == '\r') {
      put("\\r");
    } else {
      for (std::size_t i = 0; i < used; ++i) {
        char code[8];
        const int size = std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(text[i]));
        put(std::string_view(code, static_cast<std::size_t>(size)));
      }
    }
    text.remove_prefix(used);
  }
}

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

std::string printable(std::string_view text) {
  std::string out;
  escape(text, [&](std::string_view piece) { out.append(piece); });
  return out;
}

std::string_view program_name() {
  const char* given = program_invocation_short_name;
  if (given != nullptr && *given != '\0') return given;
  static const std::string own = [] {
    const std::string name = running_program_name();
    return name.empty() ? std::string("symulacje") : name;
  }();
  return own;
}

void report(std::string_view line) {
  ErrorLine out;
  escape(program_name(), out);
  out(": ");
  escape(line, out);
  out("\n");
}

}  // namespace symulacje
