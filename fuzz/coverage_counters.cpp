// Where this binary's coverage counters lie. Compiled without coverage
// instrumentation, so that these declarations do not meet the compiler's own.
#include "fuzz/coverage_counters.hpp"

extern "C" {
extern std::uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern std::uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

std::span<std::uint8_t> coverage_counters() {
  if (__start___sancov_cntrs == nullptr) return {};
  return {__start___sancov_cntrs, static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs)};
}
