#include "runtime/runtime.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/platform/child_program.hpp"
#include "devices/platform/standard_streams.hpp"
#include "devices/platform/tty_session.hpp"
#include "runtime/child_environment.hpp"
#include "runtime/device_factory.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/report.hpp"
#include "runtime/settings_reader.hpp"

namespace symulacje {
namespace {

Runtime* g_runtime = nullptr;

constexpr std::string_view kOutOfMemory = "out of memory";
constexpr std::string_view kNoMemoryToStart = "not enough memory to start";

// Memory kept from the start and given up when memory runs out, so that
// the run has some left to end in order with.
constexpr std::size_t kMemoryReserve = 64 * 1024;
std::atomic<void*> g_memory_reserve = nullptr;
std::atomic<bool> g_memory_ran_out = false;
pthread_t g_main_thread;
std::terminate_handler g_default_terminate = nullptr;

void finish_at_exit() {
  if (g_runtime != nullptr) g_runtime->finish_at_exit();
}

[[noreturn]] void fail_start(std::string_view message) {
  // A terminal taken before the failure is the user's again first.
  tty_session::end({});
  report(message);
  std::exit(exit_status::kCannotStart);
}

void on_memory_exhausted() {
  g_memory_ran_out = true;
  std::free(g_memory_reserve.exchange(nullptr));
  throw std::bad_alloc();
}

// Where no one catches what ran out (a program's own call of the old names,
// the layer's threads), the run still ends in order. libstdc++ comes here
// without an exception when it had no memory left to throw one.
[[noreturn]] void on_terminate() {
  bool memory = g_memory_ran_out;
  if (const std::exception_ptr thrown = std::current_exception()) {
    memory = false;
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      memory = true;
    } catch (...) {
    }
  }
  if (!memory) g_default_terminate();
  const bool started = g_runtime != nullptr;
  if (!started || !pthread_equal(pthread_self(), g_main_thread)) {
    // No runtime yet, or the main thread holds the device: only the
    // terminal is put back.
    tty_session::end({});
    report(started ? kOutOfMemory : kNoMemoryToStart);
    std::_Exit(started ? exit_status::kExhausted : exit_status::kCannotStart);
  }
  g_runtime->end_exhausted(kOutOfMemory);
}

void handle_exhaustion() {
  g_main_thread = pthread_self();
  g_memory_reserve = std::malloc(kMemoryReserve);
  std::set_new_handler(&on_memory_exhausted);
  g_default_terminate = std::set_terminate(&on_terminate);
  // Its name is made now, while there is memory for it.
  (void)program_name();
}

// The settings of this process; an invalid one ends it.
Settings process_settings() {
  try {
#ifdef SYMULACJE_HAVE_TERMINAL
    const bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
#else
    // Without a terminal device every run is headless.
    const bool interactive = false;
#endif
    Settings settings = read_settings(&process_environment, interactive);
    // Windows are titled with it, shown as a message would show it.
    settings.program = printable(program_name());
#ifdef SYMULACJE_HAVE_BROWSER
    // A build for the page shows every run there.
    settings.device = DeviceKind::Browser;
#endif
    return settings;
  } catch (const SettingsError& e) {
    fail_start(e.what());
  }
}

}  // namespace

Runtime::Runtime(const Settings& settings, const DeviceMaker& make_device, std::unique_ptr<SnapshotWriter> snapshots)
    : settings_(settings),
      snapshots_(std::move(snapshots)),
      device_(make_device(settings_, screen_)),
      input_([this] { return read_line_key(); }, [this](std::string_view echo) { write_standard(echo); }) {
  if (!snapshots_) return;
  try {
    snapshots_->remove_earlier();
  } catch (const DeviceError& e) {
    hold_snapshot_failure(e);
  }
}

Runtime& Runtime::get() {
  // Made once and never destroyed, so that the exit handler and late calls
  // from static destructors always find it.
  static Runtime* runtime = [] {
    Runtime* r = nullptr;
    handle_exhaustion();
    hold_standard_descriptors();
    // A pipe whose reader has gone then fails a write with EPIPE instead of
    // killing the process at once, so the run can end in order first; a
    // write past the file size limit fails with EFBIG the same way.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
      const Settings settings = process_settings();
      std::unique_ptr<SnapshotWriter> snapshots;
      if (settings.snapshots) snapshots = std::make_unique<SnapshotWriter>(*settings.snapshots);
      r = new Runtime(settings, &make_device, std::move(snapshots));
    } catch (const DeviceError& e) {
      fail_start(e.what());
    } catch (const std::bad_alloc&) {
      fail_start(kNoMemoryToStart);
    }
    g_runtime = r;
    std::atexit(&symulacje::finish_at_exit);
    return r;
  }();
  return *runtime;
}

bool Runtime::would_be_live() { return process_settings().device != DeviceKind::Headless; }

template <class Call>
decltype(auto) Runtime::with_device(Call&& call) {
  try {
    return call();
  } catch (const Interrupted&) {
    end_run(exit_status::kInterrupted);
  } catch (const DeviceError& e) {
    fail(e);
  } catch (const std::bad_alloc&) {
    end_exhausted(kOutOfMemory);
  }
}

void Runtime::fail(const DeviceError& error) {
  switch (error.kind()) {
    case DeviceError::Kind::Input: end_run(exit_status::kInputEnded, error.what());
    case DeviceError::Kind::Unavailable: end_run(exit_status::kCannotStart, error.what());
    case DeviceError::Kind::ReaderGone: end_as_closed_pipe();
    case DeviceError::Kind::Exhausted: end_run(exit_status::kExhausted, error.what());
    case DeviceError::Kind::Output:
    case DeviceError::Kind::Snapshot: break;
  }
  end_run(exit_status::kLost, error.what());
}

void Runtime::end_run(int status, std::string_view message) {
  ending_ = true;
  cause_ = message;
  finish();
  std::exit(status);
}

void Runtime::end_exhausted(std::string_view message) {
  // Out of memory again while ending: exit() cannot be called twice, and
  // what is left is to say so.
  if (finished_) {
    report(message);
    std::fflush(nullptr);
    std::_Exit(exit_status::kExhausted);
  }
  end_run(exit_status::kExhausted, message);
}

void Runtime::end_as_closed_pipe() { end_by_signal(SIGPIPE); }

void Runtime::end_by_signal(int signal_number) {
  ending_ = true;
  finish();
  std::fflush(nullptr);
  // Whether or not whoever started the run ignored the signal.
  std::signal(signal_number, SIG_DFL);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  ::raise(signal_number);
  std::_Exit(128 + signal_number);
}

void Runtime::hold(const DeviceError& error) {
  if (error.kind() == DeviceError::Kind::ReaderGone) {
    reader_gone_ = true;
    return;
  }
  lost_ = true;
  held_messages_.emplace_back(error.what());
}

void Runtime::text_changed() { screen_.text_changed(); }

void Runtime::write_standard(std::string_view bytes) {
  screen_.write_standard(bytes);
  with_device([&] { device_->text_written(bytes); });
}

void Runtime::write_direct(std::string_view bytes) {
  screen_.write_direct(bytes);
  with_device([&] { device_->text_written(bytes); });
}

std::optional<Key> Runtime::read_line_key() {
  return with_device([&] {
    device_->present();
    return device_->read_key();
  });
}

int Runtime::get_key() {
  snapshot();
  if (pending_scan_code_) {
    const int code = *pending_scan_code_;
    pending_scan_code_.reset();
    return code;
  }
  const std::optional<Key> key = read_line_key();
  if (!key) return -1;
  if (key->extended) {
    pending_scan_code_ = key->code;
    return 0;
  }
  return key->code;
}

bool Runtime::key_waiting() {
  if (pending_scan_code_) return true;
  return with_device([&] { return device_->key_ready(); });
}

void Runtime::open_graphics() {
  snapshot();
  screen_.open_surface();
  with_device([&] { device_->present(); });
}

void Runtime::close_graphics() {
  if (!screen_.surface_open()) return;
  screen_.close_surface();
  with_device([&] { device_->present(); });
}

Painter& Runtime::painter() {
  if (!screen_.surface_open()) {
    write_standard("\r\nGraphics error: Graphics not initialized (use 'initgraph')\r\n\r\n");
    end_run(exit_status::kGraphicsError);
  }
  return screen_.painter();
}

std::int32_t Runtime::clock() {
  if (settings_.clock) return static_cast<std::int32_t>(*settings_.clock);
  const auto system = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
  return static_cast<std::int32_t>(with_device([&] { return device_->clock(system); }));
}

int Runtime::run_program(const std::string& path, const std::string& name) {
  with_device([&] {
    device_->present();
    device_->hand_over();
  });
  // The caller says on its screen, in its own words, when the program
  // could not be started.
  const ChildResult result = run_child_program(path, name, child_environment());
  // Asked to end while the program ran: it has ended, and this run ends as
  // the signal ends a process, its screen put back.
  if (result.forwarded_signal != 0) end_by_signal(result.forwarded_signal);
  with_device([&] {
    device_->take_back();
    device_->present();
  });
  return result.started ? result.status : -1;
}

void Runtime::exit_at_end_of_input() {
  end_run(exit_status::kInputEnded, "the input ended before a valid answer was given");
}

void Runtime::exit_at_reply_not_a_number() {
  end_run(exit_status::kInputEnded, "the reply was not a number, so the question would be asked again forever");
}

void Runtime::snapshot() {
  if (!snapshots_) return;
  // A lost snapshot is said at the end, and the run goes on.
  try {
    snapshots_->take(screen_);
  } catch (const DeviceError& e) {
    hold_snapshot_failure(e);
  } catch (const std::bad_alloc&) {
    if (!finished_) end_exhausted(kOutOfMemory);
    hold_exhausted(kOutOfMemory);
  }
}

void Runtime::hold_snapshot_failure(const DeviceError& error) {
  // One line for all of them: the first failure says why.
  if (snapshot_failures_++ > 0) return;
  snapshot_message_ = held_messages_.size();
  hold(error);
}

void Runtime::hold_exhausted(std::string_view message) {
  exhausted_ = true;
  held_messages_.emplace_back(message);
}

void Runtime::finish() {
  if (finished_) return;
  finished_ = true;
  snapshot();
  if (snapshots_) {
    try {
      snapshots_->sync_directory();
    } catch (const DeviceError& e) {
      hold_snapshot_failure(e);
    }
  }
  // Past this point nothing can end the run any other way; what fails is
  // only said.
  try {
    device_->shutdown();
  } catch (const Interrupted&) {
  } catch (const DeviceError& e) {
    hold(e);
  } catch (const std::bad_alloc&) {
    hold_exhausted(kOutOfMemory);
  }
  // Each line once: a failure met again on the way out (a terminal that
  // hung up fails the farewell as it failed the screen) is not said again.
  std::vector<std::string> said;
  const auto say = [&](const std::string& line) {
    if (line.empty() || std::find(said.begin(), said.end(), line) != said.end()) return;
    said.push_back(line);
    report(line);
  };
  for (const std::string& notice : device_->take_notices()) say(notice);
  if (snapshots_)
    for (const std::string& notice : snapshots_->take_notices()) say(notice);
  // What ended the run comes first, then whatever else was held.
  say(cause_);
  if (snapshot_failures_ > 1 && snapshot_message_ < held_messages_.size())
    held_messages_[snapshot_message_] += " (and " + std::to_string(snapshot_failures_ - 1) + " more snapshot failure" +
                                         (snapshot_failures_ > 2 ? "s)" : ")");
  for (const std::string& message : std::exchange(held_messages_, {})) say(message);
}

void Runtime::finish_at_exit() {
  if (ending_) return;
  finish();
  if (reader_gone_) end_as_closed_pipe();
  if (lost_ || exhausted_) {
    // exit() cannot be called again from an exit handler; what stdio holds
    // is written first.
    std::fflush(nullptr);
    std::_Exit(exhausted_ ? exit_status::kExhausted : exit_status::kLost);
  }
}

}  // namespace symulacje
