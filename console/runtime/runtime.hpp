// The one running console: the screen model, the keyboard line, the random
// source and the attached device, shared by every name of the program header.
// The runtime alone decides what the user is told and how the run ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/line_input.hpp"
#include "core/painter.hpp"
#include "core/random_source.hpp"
#include "core/text_screen.hpp"
#include "devices/device.hpp"
#include "devices/device_error.hpp"
#include "devices/settings.hpp"
#include "devices/sinks/snapshots.hpp"

namespace symulacje {

class Runtime {
 public:
  // Makes the device that shows the runtime's screen.
  using DeviceMaker = std::function<std::unique_ptr<Device>(const Settings& settings, const Screen& screen)>;

  // `snapshots` is made before the device, so that a directory that cannot
  // be had stops the run before the device takes over the screen.
  Runtime(const Settings& settings, const DeviceMaker& make_device, std::unique_ptr<SnapshotWriter> snapshots = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process, made on first use from the environment.
  static Runtime& get();
  // Whether this process's runtime shows its screen to a person (a terminal
  // or a window) rather than running headless; makes no runtime.
  static bool would_be_live();

  TextScreen& text() { return screen_.text(); }
  void write_standard(std::string_view bytes);
  void write_direct(std::string_view bytes);
  // After a change of window or attribute-only operations that touch cells.
  void text_changed();

  LineInput& input() { return input_; }
  int get_key();
  bool key_waiting();

  void open_graphics();
  void close_graphics();
  Painter& painter();  // ends the run unless the surface is open
  bool graphics_open() const { return screen_.surface_open(); }

  RandomSource& random() { return random_; }
  // The calendar clock in seconds: the fixed one of the settings, else the
  // system's as the device gives it (a replayed run's own readings).
  std::int32_t clock();

  // Runs another program with the device handed over to it meanwhile, and
  // draws the screen again after it; its exit status, or -1 when it could
  // not be started.
  int run_program(const std::string& path, const std::string& name);

  [[noreturn]] void exit_at_end_of_input();
  [[noreturn]] void exit_at_reply_not_a_number();
  // The last snapshot and the device's farewell, then the device's notices
  // and every message held for the user; runs once.
  void finish();
  // At the program's own exit: finishes, and turns a run that lost
  // something into the status that says so.
  void finish_at_exit();
  // Memory or a thread ran out: the run ends as in order as it can, the
  // message said once the screen is the user's again.
  [[noreturn]] void end_exhausted(std::string_view message);

 private:
  std::optional<Key> read_line_key();
  void snapshot();
  // Every call of the device goes through here: an interrupt or a failure
  // it reports ends the run with the status that belongs to it.
  template <class Call>
  decltype(auto) with_device(Call&& call);
  [[noreturn]] void fail(const DeviceError& error);
  // The device puts the user's screen back before the message shows.
  [[noreturn]] void end_run(int status, std::string_view message = {});
  // Standard output's reader has gone: the run ends as a program killed
  // by writing to a closed pipe, which a shell shows as 141.
  [[noreturn]] void end_as_closed_pipe();
  // The run ends as the signal ends a process, once it is finished.
  [[noreturn]] void end_by_signal(int signal_number);
  // A failure that does not end the run: said once the screen is the
  // user's again, and the run then ends with the status for what was lost.
  void hold(const DeviceError& error);
  void hold_snapshot_failure(const DeviceError& error);
  // Memory ran out while finishing, when the run can only say so.
  void hold_exhausted(std::string_view message);

  Settings settings_;
  Screen screen_;
  std::unique_ptr<SnapshotWriter> snapshots_;
  std::unique_ptr<Device> device_;
  LineInput input_;
  std::optional<std::uint8_t> pending_scan_code_;
  RandomSource random_;
  bool finished_ = false;
  bool ending_ = false;       // end_run is on its way to exit
  bool lost_ = false;         // output or a snapshot was lost
  bool exhausted_ = false;    // memory ran out while finishing
  bool reader_gone_ = false;  // standard output's reader closed it
  std::string cause_;         // why end_run ends the run
  std::vector<std::string> held_messages_;
  int snapshot_failures_ = 0;
  std::size_t snapshot_message_ = 0;  // where in held_messages_ the first snapshot failure is
};

}  // namespace symulacje
