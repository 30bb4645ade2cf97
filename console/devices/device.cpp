/*
 * Runs the sources and sinks of a device as one loop. Keys, interrupts and redraw requests from
 * the sources gather in one shared queue, which collect fills and read_key empties; show passes
 * the same moment to every sink. A key wait collects, shows, collects again and then sleeps until
 * a source has something or the nearest deadline comes.
 */
#include "devices/device.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "devices/device_error.hpp"

namespace symulacje {
namespace {

// A source that waits itself cannot wait on the others' descriptors too:
// they are looked at this often meanwhile.
constexpr int kLookAtOthersMs = 10;

// Rounded up, so that the sleep does not end before the thing is due: 1.2 ms left gives 2, where
// rounding down would wake early and then spin with 0.
int milliseconds_until(Clock::time_point then, Clock::time_point now) {
  if (then <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(then - now).count());
}

}  // namespace

// The lists only point into the parts, so they go first. Parts are then removed from the last,
// since a later one may stand on an earlier one.
Device::~Device() {
  sources_.clear();
  sinks_.clear();
  while (!parts_.empty()) parts_.pop_back();
}

void Device::collect(InputEvents::Asked asked) {
  events_.asked(asked);
  for (InputSource* source : sources_) source->collect(events_);
  if (events_.interrupted()) {
    // Nothing may hold the run up now, a display that stopped answering
    // included.
    for (InputSource* source : sources_) source->ending();
    throw Interrupted{};
  }
  if (events_.take_redraw()) {
    for (ScreenSink* sink : sinks_) sink->redraw();
    show(Moment::Why::Present);
  }
}

void Device::show(Moment::Why why, bool keys_waiting) {
  // Without a timed sink the clock is not read, and the moment carries the zero time point.
  const bool timed = std::any_of(sinks_.begin(), sinks_.end(), [](const ScreenSink* sink) { return sink->timed(); });
  const Moment moment{why, timed ? Clock::now() : Clock::time_point{}, keys_waiting};
  for (ScreenSink* sink : sinks_) sink->show(moment);
}

// The first source that ends the input decides alone; with no such source the input never ends.
bool Device::input_ended() const {
  for (const InputSource* source : sources_)
    if (source->ends_input()) return source->ended();
  return false;
}

void Device::present() {
  collect();
  show(Moment::Why::Present, events_.has_keys());
}

std::optional<Key> Device::read_key() {
  for (;;) {
    collect();
    if (events_.has_keys()) break;
    // Asked only after the queue is found empty, so keys collected before the end are still handed
    // out.
    if (input_ended()) return std::nullopt;
    show(Moment::Why::Wait);
    // What a sink's drawing brought in meanwhile (a window's events read
    // with its replies) shows on no descriptor.
    collect();
    if (events_.has_keys()) break;
    wait(timeout());
  }
  return events_.take_key();
}

bool Device::key_ready() {
  show(Moment::Why::Frame);
  collect(InputEvents::Asked::Check);
  return events_.has_keys() || input_ended();
}

std::uint32_t Device::clock(std::uint32_t system_seconds) {
  for (InputSource* source : sources_)
    if (const auto reading = source->clock(system_seconds)) return *reading;
  return system_seconds;
}

void Device::text_written(std::string_view cp852) {
  for (ScreenSink* sink : sinks_) sink->text_written(cp852);
}

int Device::timeout() const {
  // The clock is read only when something is due at all.
  std::optional<Clock::time_point> now;
  const auto at = [&now] {
    if (!now) now = Clock::now();
    return *now;
  };
  // The earliest time wins: a sink due in 40 ms and a source due in 25 ms give 25.
  std::optional<Clock::time_point> due;
  const auto nearer = [&due](std::optional<Clock::time_point> t) {
    if (t && (!due || *t < *due)) due = t;
  };
  for (const ScreenSink* sink : sinks_)
    if (sink->timed()) nearer(sink->next_change(at()));
  for (const InputSource* source : sources_) nearer(source->deadline());
  if (!due) return -1;
  return milliseconds_until(*due, at());
}

void Device::wait(int timeout_ms) {
  InputSource* waiter = nullptr;
  std::vector<pollfd> descriptors;
  for (InputSource* source : sources_) {
    if (waiter == nullptr && source->waits_itself()) {
      waiter = source;
    } else if (const int fd = source->descriptor(); fd >= 0) {
      descriptors.push_back(pollfd{fd, POLLIN, 0});
    }
  }
  if (waiter != nullptr) {
    // With other descriptors to look at, no limit becomes 10 ms and 500 becomes 10, while 4 stays
    // 4. The loop in read_key simply goes round again.
    if (!descriptors.empty()) timeout_ms = timeout_ms < 0 ? kLookAtOthersMs : std::min(timeout_ms, kLookAtOthersMs);
    waiter->wait(timeout_ms);
    return;
  }
  // A signal cuts the wait short, as anything to look at does.
  if (::poll(descriptors.data(), descriptors.size(), timeout_ms) < 0 && errno != EINTR) return;
}

void Device::shutdown() {
  for (ScreenSink* sink : sinks_) sink->shutdown();
  for (InputSource* source : sources_) source->shutdown();
}

void Device::hand_over() {
  for (ScreenSink* sink : sinks_) sink->hand_over();
  for (InputSource* source : sources_) source->hand_over();
}

// The reverse of hand_over: the sources are back before any sink is.
void Device::take_back() {
  for (InputSource* source : sources_) source->take_back();
  for (ScreenSink* sink : sinks_) sink->take_back();
}

std::vector<std::string> Device::take_notices() {
  std::vector<std::string> notices;
  for (const auto& part : parts_)
    for (std::string& notice : part->take_notices()) notices.push_back(std::move(notice));
  return notices;
}

}  // namespace symulacje
