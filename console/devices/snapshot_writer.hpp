// Numbered snapshots of the screen: NNN.txt and NNN.attr in text mode,
// NNN.png while the graphics surface is open.
#pragma once

#include <filesystem>
#include <string>

#include "devices/device.hpp"

namespace symulacje {

// The text screen as 25 lines of 80 characters, UTF-8.
std::string text_snapshot(const TextScreen& screen);
// The attributes as 25 lines of 160 lowercase hexadecimal digits.
std::string attribute_snapshot(const TextScreen& screen);
// The surface as an 8-bit indexed PNG with the 16-colour palette; throws
// DeviceError when it cannot be written.
void write_png(const std::filesystem::path& path, const Framebuffer& fb);

// Failures are thrown as DeviceError of the Snapshot kind.
class SnapshotWriter {
 public:
  // Makes the directory when it is missing.
  explicit SnapshotWriter(std::filesystem::path directory);
  // Returns the number taken (1, 2, ...).
  int take(const Display& display);

 private:
  std::filesystem::path directory_;
  int taken_ = 0;
};

}  // namespace symulacje
