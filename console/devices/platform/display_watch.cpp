#include "devices/platform/display_watch.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "devices/device_error.hpp"
#include "devices/platform/tty_session.hpp"

namespace symulacje {
namespace {

// A call on a display that has not come back after this long is taken for
// one that may never come back.
constexpr auto kPatience = std::chrono::milliseconds(300);
// How long the watch waits on the terminal at a time; the device waits at
// most this long to have the terminal to itself again.
constexpr int kReadMs = 50;
constexpr char kCtrlC = 3;

}  // namespace

DisplayWatch::DisplayWatch(int terminal_fd) : fd_(terminal_fd) {
  // Signals go to the device's thread, whose handlers expect them there.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread([this] { watch(); });
  } catch (const std::system_error& e) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw DeviceError(DeviceError::Kind::Exhausted, std::string("cannot start a thread: ") + e.code().message());
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DisplayWatch::~DisplayWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

DisplayWatch::Inside::Inside(DisplayWatch* watch) : watch_(watch) {
  if (watch_ == nullptr) return;
  {
    std::lock_guard lock(watch_->mutex_);
    watch_->inside_ = true;
    watch_->since_ = std::chrono::steady_clock::now();
  }
  watch_->changed_.notify_all();
}

DisplayWatch::Inside::~Inside() {
  if (watch_ == nullptr) return;
  // Waits for a read of the watch's to finish: the terminal is the
  // device's again once this returns.
  std::lock_guard lock(watch_->mutex_);
  watch_->inside_ = false;
}

void DisplayWatch::ending() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
}

std::string DisplayWatch::take_typed() {
  std::lock_guard lock(mutex_);
  std::string typed;
  typed.swap(typed_);
  return typed;
}

void DisplayWatch::watch() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!inside_) {
      changed_.wait(lock);
      continue;
    }
    const auto stuck = since_ + kPatience;
    if (std::chrono::steady_clock::now() < stuck) {
      changed_.wait_until(lock, stuck);
      continue;
    }
    if (ending_) tty_session::die_of_interrupt();
    if (terminal_gone_) {
      changed_.wait(lock);
      continue;
    }
    // The terminal is read only with the lock held, so that the device
    // never reads it at the same time; it is let go while waiting, so that
    // a call that comes back is not held up by the watch.
    lock.unlock();
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, kReadMs);
    lock.lock();
    if (ready <= 0 || !inside_ || stop_) continue;
    char buffer[256];
    const ssize_t n = (p.revents & POLLIN) ? ::read(fd_, buffer, sizeof buffer) : 0;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // Hung up: no key can come from it any more.
      terminal_gone_ = true;
      continue;
    }
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == kCtrlC) tty_session::die_of_interrupt();
    typed_.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace symulacje
