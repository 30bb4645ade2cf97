#include "support/x_session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/palette.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>

namespace symulacje::testing {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void exec(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  std::_Exit(127);
}

void redirect(int fd, const char* path, int flags) {
  const int f = ::open(path, flags, 0644);
  if (f >= 0) {
    ::dup2(f, fd);
    ::close(f);
  }
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads until the end of the pipe or the deadline; false at the deadline.
bool read_until_end(int fd, std::string& out, Clock::time_point deadline) {
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return true;
    }
  }
}

std::optional<int> wait_for(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::optional<RgbImage> parse_ppm(const std::string& data) {
  // P6 <width> <height> <maximum> followed by one white-space byte and the pixels.
  std::istringstream in(data);
  std::string magic;
  RgbImage image;
  int maximum = 0;
  if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" || maximum != 255) return std::nullopt;
  const auto start = static_cast<std::size_t>(in.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(image.width * image.height * 3);
  if (data.size() < start + size) return std::nullopt;
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
  return image;
}

}  // namespace

std::uint32_t palette_rgb(int colour) {
  const Rgb c = kPalette[static_cast<std::size_t>(colour & 15)];
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

XServer::XServer() {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    redirect(0, "/dev/null", O_RDONLY);
    redirect(1, "/dev/null", O_WRONLY);
    redirect(2, "/dev/null", O_WRONLY);
    // Xvfb picks a free display itself and writes its number when it is ready.
    exec({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
          "-noreset"});
  }
  ::close(ready[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{ready[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c[16];
    const ssize_t n = ::read(ready[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<std::size_t>(n));
  }
  ::close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    kill_and_reap(pid_);
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
  ::kill(pid_, SIGTERM);
  if (!wait_for(pid_, Clock::now() + std::chrono::seconds(5))) kill_and_reap(pid_);
}

std::optional<std::string> XServer::run(const std::vector<std::string>& command, std::chrono::seconds limit) const {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::dup2(out[1], 1);
    ::close(out[1]);
    redirect(0, "/dev/null", O_RDONLY);
    redirect(2, "/dev/null", O_WRONLY);
    ::setenv("DISPLAY", display_.c_str(), 1);
    exec(command);
  }
  ::close(out[1]);
  std::string text;
  const auto deadline = Clock::now() + limit;
  const bool ended = read_until_end(out[0], text, deadline);
  ::close(out[0]);
  const auto status = ended ? wait_for(pid, deadline) : std::nullopt;
  if (!status) {
    kill_and_reap(pid);
    return std::nullopt;
  }
  if (*status != 0) return std::nullopt;
  return text;
}

std::optional<std::string> XServer::find_window(const std::string& title, std::chrono::seconds wait) const {
  const auto deadline = Clock::now() + wait;
  do {
    if (auto ids = run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})) {
      const std::string first = ids->substr(0, ids->find('\n'));
      if (!first.empty()) return first;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

WindowGeometry XServer::geometry(const std::string& window) const {
  WindowGeometry g;
  const auto info = run({"xwininfo", "-id", window});
  if (!info) return g;
  std::istringstream in(*info);
  for (std::string line; std::getline(in, line);) {
    if (const auto at = line.find("Width: "); at != std::string::npos) g.width = std::atoi(line.c_str() + at + 7);
    if (const auto at = line.find("Height: "); at != std::string::npos) g.height = std::atoi(line.c_str() + at + 8);
  }
  return g;
}

RgbImage XServer::capture(const std::string& window) const {
  const auto data = run({"import", "-window", window, "-depth", "8", "ppm:-"});
  if (!data) throw std::runtime_error("import could not capture window " + window);
  const auto image = parse_ppm(*data);
  if (!image) throw std::runtime_error("import gave no PPM picture");
  return *image;
}

bool XServer::resize(const std::string& window, int width, int height) const {
  // Wholly on the screen: what lies off it has no pixels to capture.
  run({"xdotool", "windowmove", window, "0", "0"});
  run({"xdotool", "windowsize", window, std::to_string(width), std::to_string(height)});
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  do {
    const WindowGeometry g = geometry(window);
    if (g.width == width && g.height == height) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return false;
}

void XServer::press(const std::string& window, const std::vector<std::string>& keys) const {
  run({"xdotool", "windowfocus", "--sync", window}, std::chrono::seconds(5));
  std::vector<std::string> command = {"xdotool", "key", "--delay", "30"};
  command.insert(command.end(), keys.begin(), keys.end());
  run(command);
}

void XServer::close(const std::string& window) const {
  Display* x = XOpenDisplay(display_.c_str());
  if (x == nullptr) throw std::runtime_error("cannot open display " + display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

void XServer::add_keys(const std::vector<std::string>& keysyms) const {
  Display* x = XOpenDisplay(display_.c_str());
  if (x == nullptr) throw std::runtime_error("cannot open display " + display_);
  int first = 0, last = 0, per_code = 0;
  XDisplayKeycodes(x, &first, &last);
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &per_code);
  std::size_t next = 0;
  for (int code = last; code >= first && next < keysyms.size(); --code) {
    bool unused = true;
    for (int i = 0; i < per_code; ++i) unused &= map[(code - first) * per_code + i] == NoSymbol;
    if (!unused) continue;
    KeySym sym = XStringToKeysym(keysyms[next++].c_str());
    XChangeKeyboardMapping(x, code, 1, &sym, 1);
  }
  XFree(map);
  XSync(x, False);
  XCloseDisplay(x);
  if (next < keysyms.size()) throw std::runtime_error("no free keycodes for the keys");
}

std::string XServer::property(const std::string& window, const std::string& name) const {
  return run({"xprop", "-id", window, name}).value_or("");
}

BackgroundProgram::BackgroundProgram(const std::string& program, const XServer& x, const Environment& env) {
  static std::atomic<int> counter{0};
  directory_ = std::filesystem::temp_directory_path() /
               ("symulacje-window-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  const std::string path = program_directory() / program;
  const std::string snapshots = (directory_ / "snapshots").string();
  const std::string out = (directory_ / "out").string(), err = (directory_ / "err").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    redirect(0, "/dev/null", O_RDONLY);
    redirect(1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    redirect(2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::setenv("SYMULACJE_DEVICE", "window", 1);
    ::setenv("SYMULACJE_SNAPSHOTS", snapshots.c_str(), 1);
    ::unsetenv("SYMULACJE_CLOCK");
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    exec({path});
  }
}

BackgroundProgram::~BackgroundProgram() {
  if (!status_) kill_and_reap(pid_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::optional<int> BackgroundProgram::wait(std::chrono::seconds limit) {
  if (!status_) status_ = wait_for(pid_, Clock::now() + limit);
  return status_;
}

// The program writes a snapshot while the test watches, so a file may be
// there only in part.
bool snapshot_complete(const std::filesystem::path& directory, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.", n);
  const std::filesystem::path base = directory / name;
  if (std::filesystem::exists(base.string() + "png")) {
    try {
      read_png(base.string() + "png");
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  const std::string text = read_all(base.string() + "txt"), attributes = read_all(base.string() + "attr");
  return std::count(text.begin(), text.end(), '\n') == 25 && attributes.size() == 25 * 161;
}

bool BackgroundProgram::wait_for_snapshot(int n, std::chrono::seconds limit) const {
  const auto deadline = Clock::now() + limit;
  do {
    if (snapshot_complete(directory_ / "snapshots", n)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return false;
}

RunResult BackgroundProgram::result() const {
  RunResult r;
  r.exit_code = status_.value_or(-1);
  r.snapshots = directory_ / "snapshots";
  r.out = read_all(directory_ / "out");
  r.err = read_all(directory_ / "err");
  // Under the sanitizer build a report fails the test whatever it expects.
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (r.err.find(marker) != std::string::npos) ADD_FAILURE() << "a sanitizer error:\n" << r.err;
  return r;
}

}  // namespace symulacje::testing
