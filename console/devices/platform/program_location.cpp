#include "devices/platform/program_location.hpp"

#include <unistd.h>

#include <climits>

namespace symulacje {
namespace {

std::string running_program_path() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace

std::string running_program_directory() {
  const std::string exe = running_program_path();
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string running_program_name() {
  const std::string exe = running_program_path();
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(slash + 1);
}

}  // namespace symulacje
