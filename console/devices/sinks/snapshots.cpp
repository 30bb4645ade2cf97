#include "devices/sinks/snapshots.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "core/cp852.hpp"
#include "devices/device_error.hpp"
#include "devices/platform/png_encoder.hpp"
#include "devices/platform/write_all.hpp"

namespace symulacje {
namespace {

// Temporary names start with a dot and end with ".tmp" after a number of
// the writer's own, so they never pass for a snapshot.
constexpr std::string_view kTemporaryPrefix = ".symulacje-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// ".symulacje-001.txt.1234-0.tmp": a snapshot's name, then the writer's
// process and attempt.
bool is_temporary_name(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && is_snapshot_name(name.substr(0, dot));
}

std::string because(int error) { return std::string(": ") + std::strerror(error); }

// A file system that cannot sync (EINVAL) has nothing more to make durable.
bool synced(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINVAL) return true;
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

std::string text_snapshot(const TextScreen& screen) {
  std::string out;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column)
      append_utf8(out, cp852_glyph(screen.at(column, row).ch));
    out += '\n';
  }
  return out;
}

std::string attribute_snapshot(const TextScreen& screen) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(TextScreen::kRows * (TextScreen::kColumns * 2 + 1));
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const std::uint8_t a = screen.at(column, row).attr;
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

bool is_snapshot_name(std::string_view name) {
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits < 3) return false;
  const std::string_view extension = name.substr(digits);
  return extension == ".txt" || extension == ".attr" || extension == ".png";
}

SnapshotWriter::SnapshotWriter(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error)
    throw DeviceError(DeviceError::Kind::Unavailable,
                      "cannot make the snapshot directory " + directory_.string() + ": " + error.message());
  directory_fd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd_ < 0)
    throw DeviceError(DeviceError::Kind::Unavailable,
                      "cannot open the snapshot directory " + directory_.string() + because(errno));
  // A lock on the directory itself leaves no file behind, and ends with
  // the process however it ends. A file system without locks is used
  // unlocked.
  if (::flock(directory_fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(directory_fd_);
    directory_fd_ = -1;
    throw DeviceError(DeviceError::Kind::Unavailable,
                      "the snapshot directory " + directory_.string() + " is in use by another running program");
  }
}

SnapshotWriter::~SnapshotWriter() {
  if (directory_fd_ >= 0) ::close(directory_fd_);
}

void SnapshotWriter::remove_earlier() {
  const auto cannot_list = [&](int error) {
    throw DeviceError(DeviceError::Kind::Snapshot,
                      "cannot list the snapshot directory " + directory_.string() + because(error));
  };
  const int listed = ::dup(directory_fd_);
  if (listed < 0) cannot_list(errno);
  DIR* listing = ::fdopendir(listed);
  if (listing == nullptr) {
    const int error = errno;
    ::close(listed);
    cannot_list(error);
  }
  std::string failure;
  for (;;) {
    // The end of the listing and a failure both come as null, told apart
    // by errno: a listing cut short would leave earlier snapshots unsaid.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      const int error = errno;
      if (error == 0) break;
      ::closedir(listing);
      cannot_list(error);
    }
    const std::string_view name = entry->d_name;
    if (!is_snapshot_name(name) && !is_temporary_name(name)) continue;
    // A directory with a snapshot's name is not one: it stays, and the
    // snapshot that would take its place fails and says so.
    bool directory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      directory = ::fstatat(directory_fd_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }
    if (directory) continue;
    if (::unlinkat(directory_fd_, entry->d_name, 0) == 0)
      changed_ = true;
    else if (errno != ENOENT && failure.empty())
      failure = "cannot remove the earlier snapshot " + (directory_ / entry->d_name).string() + because(errno);
  }
  ::closedir(listing);
  if (!failure.empty()) throw DeviceError(DeviceError::Kind::Snapshot, failure);
}

void SnapshotWriter::write_file(const std::string& name, std::string_view bytes) {
  const auto fail = [&](int error) {
    throw DeviceError(DeviceError::Kind::Snapshot,
                      "cannot write the snapshot " + (directory_ / name).string() + because(error));
  };
  // The temporary name is new: O_EXCL never opens what is there, a
  // symbolic link included.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = std::string(kTemporaryPrefix) + name + "." + std::to_string(::getpid()) + "-" +
                std::to_string(attempt) + std::string(kTemporarySuffix);
    fd = ::openat(directory_fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) fail(errno);
  }
  int error = write_all(fd, bytes);
  // Synced before it takes its name, so that a name that survives a crash
  // of the machine has all its bytes.
  if (error == 0 && !synced(fd)) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  // rename replaces a symbolic link with the file, never what it points to.
  if (error == 0 && ::renameat(directory_fd_, temporary.c_str(), directory_fd_, name.c_str()) != 0) error = errno;
  if (error == 0) {
    changed_ = true;
    return;
  }
  ::unlinkat(directory_fd_, temporary.c_str(), 0);
  fail(error);
}

void SnapshotWriter::sync_directory() {
  if (!changed_) return;
  changed_ = false;
  if (!synced(directory_fd_))
    throw DeviceError(DeviceError::Kind::Snapshot,
                      "cannot sync the snapshot directory " + directory_.string() + because(errno));
}

int SnapshotWriter::take(const Screen& screen) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", ++taken_);
  const std::string base = number;
  if (screen.surface_open()) {
    write_file(base + ".png", encode_png(screen.surface()));
    if (!png_noted_ && !png_module_problem().empty())
      notice(png_module_problem() + "; graphics snapshots were written uncompressed");
    png_noted_ = true;
    return taken_;
  }
  // Both files are tried; the first failure is the one told.
  std::optional<DeviceError> failure;
  for (const auto& [extension, bytes] :
       {std::pair{".txt", text_snapshot(screen.text())}, std::pair{".attr", attribute_snapshot(screen.text())}}) {
    try {
      write_file(base + extension, bytes);
    } catch (const DeviceError& e) {
      if (!failure) failure = e;
    }
  }
  if (failure) throw *failure;
  return taken_;
}

}  // namespace symulacje
