#include "runtime/report.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

namespace symulacje {

void report(std::string_view line) {
  const std::string text = std::string(program_invocation_short_name) + ": " + std::string(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace symulacje
