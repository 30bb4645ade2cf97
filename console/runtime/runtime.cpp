#include "runtime/runtime.hpp"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "devices/child_program.hpp"
#include "runtime/device_factory.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/report.hpp"
#include "runtime/settings_reader.hpp"

namespace symulacje {
namespace {

Runtime* g_runtime = nullptr;

void finish_at_exit() {
  if (g_runtime != nullptr) g_runtime->finish();
}

[[noreturn]] void fail_start(std::string_view message) {
  report(message);
  std::exit(exit_status::kCannotStart);
}

// The settings of this process; an invalid one ends it.
Settings process_settings() {
  try {
    const bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    return read_settings(&process_environment, interactive);
  } catch (const SettingsError& e) {
    fail_start(e.what());
  }
}

}  // namespace

Runtime::Runtime(const Settings& settings, std::unique_ptr<Device> device)
    : settings_(settings),
      device_(std::move(device)),
      input_([this] { return read_line_key(); }, [this](std::string_view echo) { write_standard(echo); }) {
  if (settings_.snapshots) snapshots_.emplace(*settings_.snapshots);
}

Runtime& Runtime::get() {
  // Made once and never destroyed, so that the exit handler and late calls
  // from static destructors always find it.
  static Runtime* runtime = [] {
    const Settings settings = process_settings();
    Runtime* r = nullptr;
    try {
      r = new Runtime(settings, make_device(settings));
    } catch (const DeviceError& e) {
      fail_start(e.what());
    }
    g_runtime = r;
    std::atexit(&finish_at_exit);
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
    case DeviceError::Kind::Output:
    case DeviceError::Kind::Snapshot: break;
  }
  end_run(exit_status::kLost, error.what());
}

void Runtime::end_run(int status, std::string_view message) {
  finish();
  if (!message.empty()) report(message);
  std::exit(status);
}

void Runtime::text_changed() {
  const auto changes = text_.take_changes();
  if (!graphics_open_ || changes.none()) return;
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (changes.test(static_cast<std::size_t>(row * TextScreen::kColumns + column)))
        painter_.text_cell(column, row, text_.at(column, row));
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

std::int32_t Runtime::clock() const {
  const std::uint32_t seconds =
      settings_.clock ? *settings_.clock : static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
  return static_cast<std::int32_t>(seconds);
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

void Runtime::snapshot() {
  if (!snapshots_) return;
  // A lost snapshot is said, and the run goes on.
  try {
    snapshots_->take(display());
  } catch (const DeviceError& e) {
    report(std::string("snapshot: ") + e.what());
  }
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
    report(e.what());
  }
  for (const std::string& notice : device_->take_notices()) report(notice);
}

}  // namespace symulacje
