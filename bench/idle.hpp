// When a computing child has gone idle: it then waits for a key.
#pragma once

#include <chrono>
#include <optional>

#include "bench/child.hpp"

namespace symulacje::bench {

// Watches a computing child and returns the moment it last ran at full
// speed before it went quiet for `quiet` (it is then waiting for a key);
// nullopt when it exits or `limit` passes first. The quiet stretch counts
// only after the child has used `at_least` of CPU time.
std::optional<Clock::time_point> wait_until_idle(const Child& child, std::chrono::nanoseconds at_least,
                                                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

}  // namespace symulacje::bench
