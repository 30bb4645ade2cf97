#include "runtime/runtime.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "runtime/device_factory.hpp"
#include "runtime/settings_reader.hpp"

namespace symulacje {
namespace {

Runtime* g_runtime = nullptr;

void finish_at_exit() {
  if (g_runtime != nullptr) g_runtime->finish();
}

[[noreturn]] void fail_start(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  std::exit(2);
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
    SettingsError error;
    const bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    const auto settings = read_settings(&process_environment, interactive, error);
    if (!settings) fail_start(error.message);
    Runtime* r = nullptr;
    try {
      r = new Runtime(*settings, make_device(*settings));
    } catch (const std::exception& e) {
      fail_start(e.what());
    }
    g_runtime = r;
    std::atexit(&finish_at_exit);
    return r;
  }();
  return *runtime;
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
  device_->text_written(bytes);
  text_changed();
}

void Runtime::write_direct(std::string_view bytes) {
  for (char c : bytes) text_.put_direct(static_cast<std::uint8_t>(c));
  device_->text_written(bytes);
  text_changed();
}

std::optional<Key> Runtime::read_line_key() {
  device_->present(display());
  return device_->read_key();
}

int Runtime::get_key() {
  snapshot();
  if (pending_scan_code_) {
    const int code = *pending_scan_code_;
    pending_scan_code_.reset();
    return code;
  }
  device_->present(display());
  const std::optional<Key> key = device_->read_key();
  if (!key) return -1;
  if (key->extended) {
    pending_scan_code_ = key->code;
    return 0;
  }
  return key->code;
}

bool Runtime::key_waiting() {
  if (pending_scan_code_) return true;
  device_->idle(display());
  return device_->key_ready();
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
  device_->present(display());
}

void Runtime::close_graphics() {
  if (!graphics_open_) return;
  graphics_open_ = false;
  text_.take_changes();
  device_->present(display());
}

Painter& Runtime::painter() {
  if (!graphics_open_) {
    write_standard("\r\nGraphics error: Graphics not initialized (use 'initgraph')\r\n\r\n");
    std::exit(255);
  }
  return painter_;
}

std::int32_t Runtime::clock() const {
  const std::uint32_t seconds =
      settings_.clock ? *settings_.clock : static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
  return static_cast<std::int32_t>(seconds);
}

void Runtime::exit_at_end_of_input() {
  std::fprintf(stderr, "%s: the input ended before a valid answer was given\n", program_invocation_short_name);
  std::exit(1);
}

void Runtime::snapshot() {
  if (!snapshots_) return;
  try {
    snapshots_->take(display());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: snapshot: %s\n", program_invocation_short_name, e.what());
  }
}

void Runtime::finish() {
  if (finished_) return;
  finished_ = true;
  snapshot();
  device_->shutdown(display());
}

}  // namespace symulacje
