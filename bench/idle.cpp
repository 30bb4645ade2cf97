#include "bench/idle.hpp"

#include <thread>

namespace symulacje::bench {

std::optional<Clock::time_point> wait_until_idle(const Child& child, std::chrono::nanoseconds at_least,
                                                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  using namespace std::chrono;
  const auto start = Clock::now();
  auto last_time = start;
  std::uint64_t last_cpu = child.cpu_ns();
  auto busy_until = start;
  for (;;) {
    std::this_thread::sleep_for(microseconds(250));
    const auto now = Clock::now();
    const std::uint64_t cpu = child.cpu_ns();
    // A child just started may read 0; only its exit ends the watch.
    if (!child.running()) return std::nullopt;
    // A sample counts as busy when the child ran most of it: a waiting
    // device that wakes now and then to look at its window never does.
    const auto elapsed = duration_cast<nanoseconds>(now - last_time).count();
    if (cpu > last_cpu && static_cast<double>(cpu - last_cpu) >= 0.8 * static_cast<double>(elapsed)) busy_until = now;
    last_time = now;
    last_cpu = cpu;
    if (cpu >= static_cast<std::uint64_t>(at_least.count()) && now - busy_until >= quiet) return busy_until;
    if (now - start >= limit) return std::nullopt;
  }
}

}  // namespace symulacje::bench
