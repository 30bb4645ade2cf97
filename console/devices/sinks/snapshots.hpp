// Numbered snapshots of the screen: NNN.txt and NNN.attr in text mode,
// NNN.png while the graphics surface is open (001 up, 1000 after 999).
// Each file is complete or absent, even after a crash of the machine:
// written under a temporary name in the directory, synced, and renamed
// into place, never through a symbolic link; the directory is synced once,
// by the end of the run. The directory holds one run's snapshots at a time.
// The runtime takes them (at each key wait, before the surface opens, at
// exit) beside its device: a snapshot lost is said at the end, and the run
// goes on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/screen.hpp"
#include "core/text_screen.hpp"
#include "devices/device_part.hpp"

namespace symulacje {

// The text screen as 25 lines of 80 characters, UTF-8.
std::string text_snapshot(const TextScreen& screen);
// The attributes as 25 lines of 160 lowercase hexadecimal digits.
std::string attribute_snapshot(const TextScreen& screen);

// Whether `name` is a snapshot's: three digits or more, then ".txt",
// ".attr" or ".png".
bool is_snapshot_name(std::string_view name);

class SnapshotWriter final : public DevicePart {
 public:
  // Makes the directory when it is missing and takes it for this run. Throws
  // DeviceError of the Unavailable kind when it cannot be made or opened, or
  // when another running program has it.
  explicit SnapshotWriter(std::filesystem::path directory);
  ~SnapshotWriter() override;

  // Removes the snapshots of earlier runs (and what a run killed while
  // writing left under a temporary name), nothing else. Throws DeviceError
  // of the Snapshot kind when the directory cannot be listed or a snapshot
  // cannot be removed.
  void remove_earlier();
  // Returns the number taken (1, 2, ...); a snapshot that fails keeps its
  // number. Throws DeviceError of the Snapshot kind when it cannot be written.
  int take(const Screen& screen);
  // Makes the names written and removed since the last call durable: once
  // at the end of a run, rather than a sync of the directory for each file.
  // Throws DeviceError of the Snapshot kind when the directory cannot be
  // synced.
  void sync_directory();

 private:
  void write_file(const std::string& name, std::string_view bytes);

  std::filesystem::path directory_;
  int directory_fd_ = -1;  // open, and locked, for the whole run
  int taken_ = 0;
  bool png_noted_ = false;
  bool changed_ = false;  // a name made or removed since the directory was last synced
};

}  // namespace symulacje
