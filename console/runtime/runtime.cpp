#include "runtime/runtime.hpp"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "devices/child_program.hpp"
#include "devices/standard_streams.hpp"
#include "runtime/device_factory.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/report.hpp"
#include "runtime/settings_reader.hpp"

namespace symulacje {
namespace {

Runtime* g_runtime = nullptr;

void finish_at_exit() {
  if (g_runtime != nullptr) g_runtime->finish_at_exit();
}

[[noreturn]] void fail_start(std::string_view message) {
  report(message);
  std::exit(exit_status::kCannotStart);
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

Runtime::Runtime(const Settings& settings, std::unique_ptr<Device> device, std::unique_ptr<SnapshotWriter> snapshots)
    : settings_(settings),
      device_(std::move(device)),
      snapshots_(std::move(snapshots)),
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
    hold_standard_descriptors();
    // A pipe whose reader has gone then fails a write with EPIPE instead of
    // killing the process at once, so the run can end in order first.
    std::signal(SIGPIPE, SIG_IGN);
    const Settings settings = process_settings();
    try {
      std::unique_ptr<SnapshotWriter> snapshots;
      if (settings.snapshots) snapshots = std::make_unique<SnapshotWriter>(*settings.snapshots);
      r = new Runtime(settings, make_device(settings), std::move(snapshots));
    } catch (const DeviceError& e) {
      fail_start(e.what());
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
  }
}

void Runtime::fail(const DeviceError& error) {
  switch (error.kind()) {
    case DeviceError::Kind::Input: end_run(exit_status::kInputEnded, error.what());
    case DeviceError::Kind::Unavailable: end_run(exit_status::kCannotStart, error.what());
    case DeviceError::Kind::ReaderGone: end_as_closed_pipe();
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

void Runtime::end_as_closed_pipe() {
  ending_ = true;
  finish();
  std::fflush(nullptr);
  // Whether or not whoever started the run ignored SIGPIPE.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  ::raise(SIGPIPE);
  std::_Exit(exit_status::kClosedPipe);
}

void Runtime::hold(const DeviceError& error) {
  if (error.kind() == DeviceError::Kind::ReaderGone) {
    reader_gone_ = true;
    return;
  }
  lost_ = true;
  held_messages_.emplace_back(error.what());
}

void Runtime::text_changed() {
  const TextScreen::Changes changes = text_.take_changes();
  if (!graphics_open_) return;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    const auto& changed = changes[static_cast<std::size_t>(row)];
    if (changed.none()) continue;
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (changed.test(static_cast<std::size_t>(column))) painter_.text_cell(column, row, text_.at(column, row));
  }
}

void Runtime::write_standard(std::string_view bytes) {
  for (char c : bytes) text_.put_standard(static_cast<std::uint8_t>(c));
  with_device([&] { device_->text_written(bytes); });
  text_changed();
}

void Runtime::write_direct(std::string_view bytes) {
  for (char c : bytes) text_.put_direct(static_cast<std::uint8_t>(c));
  with_device([&] { device_->text_written(bytes); });
  text_changed();
}

std::optional<Key> Runtime::read_line_key() {
  return with_device([&] {
    device_->present(display());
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
  return with_device([&] {
    device_->idle(display());
    return device_->key_ready();
  });
}

void Runtime::open_graphics() {
  snapshot();
  // A device that cannot show graphics leaves the surface closed, so the
  // first drawing call ends the run with the graphics error.
  if (!device_->can_show_graphics()) return;
  graphics_open_ = true;
  painter_.reset();
  // Text from before the surface opened is not on it.
  text_.take_changes();
  with_device([&] { device_->present(display()); });
}

void Runtime::close_graphics() {
  if (!graphics_open_) return;
  graphics_open_ = false;
  text_.take_changes();
  with_device([&] { device_->present(display()); });
}

Painter& Runtime::painter() {
  if (!graphics_open_) {
    write_standard("\r\nGraphics error: Graphics not initialized (use 'initgraph')\r\n\r\n");
    end_run(exit_status::kGraphicsError);
  }
  return painter_;
}

std::int32_t Runtime::clock() {
  if (settings_.clock) return static_cast<std::int32_t>(*settings_.clock);
  const auto system = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
  return static_cast<std::int32_t>(with_device([&] { return device_->clock(system); }));
}

int Runtime::run_program(const std::string& path, const std::string& name) {
  // The snapshot directory belongs to this run: the other program gets
  // none, rather than one that this run is writing in.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!std::string_view(*entry).starts_with("SYMULACJE_SNAPSHOTS=")) environment.emplace_back(*entry);
  with_device([&] {
    device_->present(display());
    device_->hand_over();
  });
  int status = -1;
  try {
    status = run_child_program(path, name, environment);
  } catch (const std::system_error&) {
    // The caller says so on its screen, in its own words.
  }
  with_device([&] {
    device_->take_back();
    device_->present(display());
  });
  return status;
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
    snapshots_->take(display());
  } catch (const DeviceError& e) {
    hold_snapshot_failure(e);
  }
}

void Runtime::hold_snapshot_failure(const DeviceError& error) {
  // One line for all of them: the first failure says why.
  if (snapshot_failures_++ > 0) return;
  snapshot_message_ = held_messages_.size();
  hold(error);
}

void Runtime::finish() {
  if (finished_) return;
  finished_ = true;
  snapshot();
  // Past this point nothing can end the run any other way; what fails is
  // only said.
  try {
    device_->shutdown(display());
  } catch (const Interrupted&) {
  } catch (const DeviceError& e) {
    hold(e);
  }
  for (const std::string& notice : device_->take_notices()) report(notice);
  // What ended the run comes first, then whatever else was held.
  if (!cause_.empty()) report(cause_);
  if (snapshot_failures_ > 1 && snapshot_message_ < held_messages_.size())
    held_messages_[snapshot_message_] += " (and " + std::to_string(snapshot_failures_ - 1) + " more snapshot failure" +
                                         (snapshot_failures_ > 2 ? "s)" : ")");
  for (const std::string& message : std::exchange(held_messages_, {})) report(message);
}

void Runtime::finish_at_exit() {
  if (ending_) return;
  finish();
  if (reader_gone_) end_as_closed_pipe();
  if (lost_) {
    // exit() cannot be called again from an exit handler; what stdio holds
    // is written first.
    std::fflush(nullptr);
    std::_Exit(exit_status::kLost);
  }
}

}  // namespace symulacje
