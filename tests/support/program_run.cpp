#include "support/program_run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#ifndef SYMULACJE_BIN_DIR
#error "SYMULACJE_BIN_DIR must name the directory of the built programs"
#endif

namespace symulacje::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no file " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path fresh_directory() {
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path() /
                    ("symulacje-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base;
}

std::string snapshot_name(int n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d.%s", n, extension);
  return name;
}

// The launcher's first word as a path, looked up in PATH before any fork,
// so that the child only has to exec.
std::string executable_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return name;
}

}  // namespace

std::filesystem::path program_directory() {
  const char* directory = std::getenv("SYMULACJE_TEST_PROGRAMS");
  return directory && *directory ? directory : SYMULACJE_BIN_DIR;
}

std::vector<std::string> launcher() {
  std::vector<std::string> words;
  std::istringstream in(std::getenv("SYMULACJE_TEST_LAUNCHER") ? std::getenv("SYMULACJE_TEST_LAUNCHER") : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool under_launcher() { return !launcher().empty(); }

std::vector<std::string> program_command(const std::string& program) {
  std::vector<std::string> command = launcher();
  command.push_back(program_directory() / program);
  command.front() = executable_path(command.front());
  return command;
}

std::vector<std::string> RunResult::snapshot_files() const {
  std::vector<std::string> names;
  if (!std::filesystem::exists(snapshots)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(snapshots)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

int RunResult::snapshot_count() const {
  int count = 0;
  for (const auto& name : snapshot_files()) count = std::max(count, std::atoi(name.c_str()));
  return count;
}

bool RunResult::is_graphics(int n) const { return std::filesystem::exists(snapshots / snapshot_name(n, "png")); }

std::vector<std::string> RunResult::rows(int n) const {
  std::vector<std::string> rows;
  std::istringstream in(read_file(snapshots / snapshot_name(n, "txt")));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

std::vector<std::vector<std::uint8_t>> RunResult::attributes(int n) const {
  std::vector<std::vector<std::uint8_t>> rows;
  std::istringstream in(read_file(snapshots / snapshot_name(n, "attr")));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::uint8_t> row;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      row.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    rows.push_back(row);
  }
  return rows;
}

Image RunResult::image(int n) const { return read_png(snapshots / snapshot_name(n, "png")); }

Image read_png(const std::filesystem::path& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("no file " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("bad PNG " + path.string());
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  Image image;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("not an 8-bit indexed PNG: " + path.string());
  }
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + y * image.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

std::string trimmed(const std::string& row) {
  const auto end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::vector<std::string> screen(const RunResult& r, int n) {
  std::vector<std::string> rows;
  for (const auto& row : r.rows(n)) rows.push_back(trimmed(row));
  return rows;
}

RunResult run_program(const std::string& program, std::string_view input, const Environment& env,
                      int time_limit_seconds) {
  RunResult result;
  result.snapshots = fresh_directory() / "snapshots";
  const std::vector<std::string> command = program_command(program);

  // The child's environment is made before fork, which then only execs, so
  // runs may start from several threads at once.
  std::vector<std::string> variables;
  const auto given = [&](std::string_view name) {
    for (const auto& e : env)
      if (e.first == name) return true;
    return false;
  };
  const auto overridden = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    return name == "SYMULACJE_DEVICE" || name == "SYMULACJE_SNAPSHOTS" || name == "SYMULACJE_CLOCK" || given(name);
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!overridden(*e)) variables.emplace_back(*e);
  if (!given("SYMULACJE_DEVICE")) variables.push_back("SYMULACJE_DEVICE=headless");
  if (!given("SYMULACJE_SNAPSHOTS")) variables.push_back("SYMULACJE_SNAPSHOTS=" + result.snapshots.string());
  for (const auto& [name, value] : env) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  // Close-on-exec, so that a program started meanwhile by another thread
  // holds none of this run's pipes open.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  static const bool pipe_signal_ignored = (::signal(SIGPIPE, SIG_IGN), true);
  (void)pipe_signal_ignored;
  ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
  while (out_open || err_open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {
        {out_open ? out_pipe[0] : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (::poll(fds, 3, static_cast<int>(std::min<long>(left.count(), 1000))) < 0) continue;
    char buffer[65536];
    if (fds[0].revents) {
      const ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
      if (n > 0)
        result.out.append(buffer, static_cast<std::size_t>(n));
      else
        out_open = false;
    }
    if (fds[1].revents) {
      const ssize_t n = ::read(err_pipe[0], buffer, sizeof buffer);
      if (n > 0)
        result.err.append(buffer, static_cast<std::size_t>(n));
      else
        err_open = false;
    }
    if (in_fd >= 0 && fds[2].revents) {
      const ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) ::close(in_fd);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Under the sanitizer build every run is checked: a report fails the test
  // whatever the test itself expects.
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (result.err.find(marker) != std::string::npos)
      ADD_FAILURE() << program << " reported a sanitizer error:\n" << result.err;
  if (result.timed_out) ADD_FAILURE() << program << " did not end within " << time_limit_seconds << " s";
  return result;
}

}  // namespace symulacje::testing
