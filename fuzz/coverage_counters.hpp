#pragma once

#include <cstdint>
#include <span>

// The coverage counters of this binary, as the fuzzer reads them.
std::span<std::uint8_t> coverage_counters();
