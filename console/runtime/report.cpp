#include "runtime/report.hpp"

#include <cerrno>
#include <cstdio>

#include "core/cp852.hpp"

namespace symulacje {

std::string printable(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const Utf8Step step = decode_utf8(text);
    const std::size_t used = step.used == 0 ? 1 : step.used;
    const char32_t c = step.code_point;
    if (step.used > 0 && step.valid && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      out.append(text.substr(0, used));
    } else if (step.valid && c == '\n') {
      out += "\\n";
    } else if (step.valid && c == '\t') {
      out += "\\t";
    } else if (step.valid && c == '\r') {
      out += "\\r";
    } else {
      for (std::size_t i = 0; i < used; ++i) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i]));
        out += escape;
      }
    }
    text.remove_prefix(used);
  }
  return out;
}

void report(std::string_view line) {
  const std::string text = std::string(program_invocation_short_name) + ": " + printable(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace symulacje
