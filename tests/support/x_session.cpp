/*
 * Drives windowed programs on an X display and gathers what they leave. XServer does most of its
 * work by running command-line tools through run(), and speaks Xlib directly to ask a window to
 * close and to add keys. BackgroundProgram starts a program against that display with a directory
 * of its own for output and snapshots, which the destructor removes. Since windows and snapshots
 * change while the test watches, the waiting methods poll until a deadline and try at least once,
 * even with a limit of zero.
 */
#include "support/x_session.hpp"

#include <gtest/gtest.h>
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

// A file that cannot be opened reads as empty; result() and snapshot_complete() count on that.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<RgbImage> parse_ppm(const std::string& data) {
  // P6 <width> <height> <maximum> followed by one white-space byte and the pixels.
  std::istringstream in(data);
  std::string magic;
  RgbImage image;
  int maximum = 0;
  if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" || maximum != 255) return std::nullopt;
  // For "P6", "2 1", "255", each ended by a line feed, tellg() is 10 and the pixels start at 11; 2
  // * 1 * 3 = 6 bytes of them make 17 the least size accepted.
  const auto start = static_cast<std::size_t>(in.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(image.width * image.height * 3);
  if (data.size() < start + size) return std::nullopt;
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
  return image;
}

}  // namespace

// Packs the colour as 0xRRGGBB: red 170, green 85, blue 0 give 0xAA5500. Only the low four bits of
// the number count, so 17 is colour 1.
std::uint32_t palette_rgb(int colour) {
  const Rgb c = kPalette[static_cast<std::size_t>(colour & 15)];
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

std::optional<std::string> XServer::run(const std::vector<std::string>& command, std::chrono::seconds limit) const {
  Command c;
  c.argv = command;
  c.environment = {{"DISPLAY", display()}};
  c.error = Stream::null();
  try {
    const Completed done = run_to_end(c, "", limit);
    // A time limit reached, a non-zero exit and a tool that cannot start all look the same to
    // callers: nullopt.
    if (done.timed_out || done.status.code != 0) return std::nullopt;
    return done.out;
  } catch (const std::runtime_error&) {
    return std::nullopt;  // not installed
  }
}

std::optional<std::string> XServer::find_window(const std::string& title, std::chrono::seconds wait) const {
  const auto deadline = Clock::now() + wait;
  do {
    // xdotool reads the name as a regular expression. The anchors keep out titles that merely
    // contain this one; characters such as "(" in `title` have their pattern meaning.
    if (auto ids = run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})) {
      // One window id comes per line; the first is taken when several match.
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
    // 7 and 8 are the lengths of "Width: " and "Height: ", so atoi starts at the number.
    if (const auto at = line.find("Width: "); at != std::string::npos) g.width = std::atoi(line.c_str() + at + 7);
    if (const auto at = line.find("Height: "); at != std::string::npos) g.height = std::atoi(line.c_str() + at + 8);
  }
  return g;
}

RgbImage XServer::capture(const std::string& window) const {
  // Eight bits a channel give the maximum of 255 that parse_ppm insists on.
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
  // windowsize only asks for the new size, and the window may take it later, so the geometry is
  // read until it agrees.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  do {
    const WindowGeometry g = geometry(window);
    if (g.width == width && g.height == height) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return false;
}

void XServer::press(const std::string& window, const std::vector<std::string>& keys) const {
  // The keys below name no window and go to whichever has the focus, so the focus must move first.
  // A failure here is not reported; the keys are sent all the same.
  run({"xdotool", "windowfocus", "--sync", window}, std::chrono::seconds(5));
  std::vector<std::string> command = {"xdotool", "key", "--delay", "30"};
  command.insert(command.end(), keys.begin(), keys.end());
  run(command);
}

void XServer::close(const std::string& window) const {
  Display* x = XOpenDisplay(display().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open display " + display());
  XEvent event{};
  event.xclient.type = ClientMessage;
  // The id must be decimal, as xdotool prints it: stoul in base 10 stops at the "x" of "0x1a" and
  // gives 0.
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // Asks the program to close, as a window's close button does, and leaves the closing to it. With
  // an empty event mask the event goes to the client that created the window.
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

void XServer::add_keys(const std::vector<std::string>& keysyms) const {
  Display* x = XOpenDisplay(display().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open display " + display());
  int first = 0, last = 0, per_code = 0;
  XDisplayKeycodes(x, &first, &last);
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &per_code);
  std::size_t next = 0;
  // Goes down from the highest keycode and uses up a name only when it finds a code without
  // symbols, so existing keys stay as they are.
  for (int code = last; code >= first && next < keysyms.size(); --code) {
    bool unused = true;
    // The map holds per_code symbols for each keycode in turn: with first 8 and per_code 7, code
    // 10 has entries 14 to 20.
    for (int i = 0; i < per_code; ++i) unused &= map[(code - first) * per_code + i] == NoSymbol;
    if (!unused) continue;
    KeySym sym = XStringToKeysym(keysyms[next++].c_str());
    XChangeKeyboardMapping(x, code, 1, &sym, 1);
  }
  XFree(map);
  // Waits until the server has handled the changes, so keys pressed after this call find them.
  XSync(x, False);
  XCloseDisplay(x);
  // Thrown only after the map and connection are released; keys already added stay.
  if (next < keysyms.size()) throw std::runtime_error("no free keycodes for the keys");
}

// A failed xprop gives an empty string, not an error.
std::string XServer::property(const std::string& window, const std::string& name) const {
  return run({"xprop", "-id", window, name}).value_or("");
}

BackgroundProgram::BackgroundProgram(const std::string& program, const XServer& x, const Environment& env,
                                     bool from_terminal) {
  static std::atomic<int> counter{0};
  // The process id and the counter keep apart test processes running together and objects within
  // one; a directory left under the same name is cleared first.
  directory_ = std::filesystem::temp_directory_path() /
               ("symulacje-window-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  Command c;
  // Started directly, without the launcher's words. An absolute path, as ProgramsWithout gives,
  // replaces the program directory.
  c.argv = {program_directory() / program};
  if (from_terminal) {
    c.terminal = TerminalSize{};
  } else {
    // On a terminal no "out" file is made here, and result() then reports empty output.
    c.output = Stream::to_file(directory_ / "out");
  }
  c.error = Stream::to_file(directory_ / "err");
  c.environment = {{"DISPLAY", x.display()},
                   {"SYMULACJE_DEVICE", "window"},
                   {"SYMULACJE_SNAPSHOTS", (directory_ / "snapshots").string()},
                   {"SYMULACJE_CLOCK", std::nullopt}};
  for (const auto& [name, value] : env) c.environment.emplace_back(name, value);
  child_ = std::make_unique<ChildProcess>(c);
}

BackgroundProgram::~BackgroundProgram() {
  // The child goes first, as it may still be writing into the directory. The error code keeps a
  // failed removal from throwing out of the destructor.
  child_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::optional<int> BackgroundProgram::wait(std::chrono::seconds limit) {
  const auto status = child_->wait(limit);
  if (!status) return std::nullopt;
  return status->code;
}

// The program writes a snapshot while the test watches, so a file may be
// there only in part.
bool snapshot_complete(const std::filesystem::path& directory, int n) {
  char name[16];
  // Number 7 gives "007.", to which the extensions are added.
  std::snprintf(name, sizeof name, "%03d.", n);
  const std::filesystem::path base = directory / name;
  if (std::filesystem::exists(base.string() + "png")) {
    try {
      // Only a full read shows that the picture is whole; an exception means not yet.
      read_png(base.string() + "png");
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  const std::string text = read_all(base.string() + "txt"), attributes = read_all(base.string() + "attr");
  // Text lines vary in bytes, so their line feeds are counted; attribute lines are 160 digits and
  // a line feed, 4025 bytes in all. Missing files read as empty and fail both tests.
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
  // Asks without waiting, so a program still running gets exit code -1; call wait() first for the
  // real one.
  const auto status = child_->wait(std::chrono::milliseconds(0));
  r.exit_code = status ? status->code : -1;
  r.snapshots = directory_ / "snapshots";
  r.out = read_all(directory_ / "out");
  r.err = read_all(directory_ / "err");
  // Under the sanitizer build a report fails the test whatever it expects.
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (r.err.find(marker) != std::string::npos) ADD_FAILURE() << "a sanitizer error:\n" << r.err;
  return r;
}

}  // namespace symulacje::testing
