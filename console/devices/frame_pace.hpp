// When a sink shows frames: the one frame timer every sink keeps by the
// moments its device gives it (devices/screen_sink.hpp). Asked to present,
// a sink shows at once; during a long computation at most every
// `interval`, and with showing taking at most one part in `share` of the
// time, so that a slow terminal or display does not slow the computation;
// while typed keys wait, and at a key wait, as the sink says.
#pragma once

#include <algorithm>
#include <chrono>

#include "devices/screen_sink.hpp"

namespace symulacje {

struct FramePace {
  enum class When { Always, Paced, Never };

  std::chrono::microseconds interval{16667};
  // 0: no limit by the time spent showing.
  int share = 0;
  // Asked to present while typed keys wait to be read: a screen shown then
  // would be replaced before anyone saw it.
  When present_while_keys_wait = When::Always;
  // At a key wait, while the screen may change by itself (blinking).
  When at_wait = When::Always;
  Clock::time_point next{};

  bool due(const Moment& moment) const {
    const auto paced = [&](When when) { return when == When::Always || (when == When::Paced && moment.now >= next); };
    switch (moment.why) {
      case Moment::Why::Present: return !moment.keys_waiting || paced(present_while_keys_wait);
      case Moment::Why::Frame: return moment.now >= next;
      case Moment::Why::Wait: return paced(at_wait);
    }
    return false;
  }
  // After a frame shown at `moment`: the next is spaced by its cost.
  void shown(const Moment& moment) {
    const auto spent = Clock::now() - moment.now;
    next = moment.now + std::max<Clock::duration>(interval, spent * share);
  }
};

}  // namespace symulacje
