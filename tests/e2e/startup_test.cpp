// The libraries a run loads, as the dynamic loader reports them
// (LD_DEBUG=files): libpng, zlib and libsixel sit in modules of ours that a
// run loads only when it first writes a graphics snapshot or shows a
// picture, so that every other run starts as quickly as a trivial program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/child_process.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using symulacje::testing::ChildProcess;
using symulacje::testing::Command;
using symulacje::testing::TerminalSize;

struct Launch {
  const char* name;
  const char* program;
  std::string input;
  bool terminal;         // in a pseudo-terminal, else headless
  bool snapshots;        // SYMULACJE_SNAPSHOTS set
  const char* pictures;  // SYMULACJE_PICTURES, or nullptr
  // In a terminal: the input after this, once the output holds it.
  std::string after_output = {};
  std::string rest = {};
};

// The file names of every shared object the loader opened, from the logs of
// LD_DEBUG=files (one a process, named PREFIX.PID).
std::set<std::string> loaded(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find("file=");
      if (at == std::string::npos) continue;
      const std::string file = line.substr(at + 5, line.find(' ', at) - at - 5);
      names.insert(fs::path(file).filename().string());
    }
  }
  return names;
}

bool has(const std::set<std::string>& names, const std::string& prefix) {
  for (const auto& n : names)
    if (n.starts_with(prefix)) return true;
  return false;
}

// Types `input` at the terminal, all at once.
void type(ChildProcess& child, std::string_view input) {
  while (!input.empty()) {
    const ssize_t n = ::write(child.input(), input.data(), input.size());
    if (n <= 0) return;
    input.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads what the program writes until `wanted` has appeared (or, empty,
// until the terminal closes), at most `limit`.
bool read_until(ChildProcess& child, std::string& output, const std::string& wanted, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!wanted.empty() && output.find(wanted) != std::string::npos) return true;
    pollfd p{child.output(), POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(child.output(), buffer, sizeof buffer);
    if (n <= 0) return wanted.empty();
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return false;
}

std::set<std::string> libraries_of(const Launch& r) {
  static int counter = 0;
  const fs::path scratch =
      fs::temp_directory_path() / ("symulacje-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "loader");
  Command command;
  command.argv = symulacje::testing::program_command(r.program);
  command.environment = {{"LD_DEBUG", "files"},
                         {"LD_DEBUG_OUTPUT", (scratch / "loader" / "log").string()},
                         {"SYMULACJE_DEVICE", r.terminal ? "terminal" : "headless"},
                         {"SYMULACJE_SNAPSHOTS", std::nullopt},
                         {"SYMULACJE_PICTURES", std::nullopt},
                         {"SYMULACJE_CLOCK", std::nullopt},
                         {"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"KITTY_WINDOW_ID", std::nullopt},
                         {"TMUX", std::nullopt},
                         {"TERM", "xterm-256color"}};
  if (r.snapshots) command.environment.emplace_back("SYMULACJE_SNAPSHOTS", (scratch / "snapshots").string());
  if (r.pictures != nullptr) command.environment.emplace_back("SYMULACJE_PICTURES", r.pictures);
  if (r.terminal) {
    command.terminal = TerminalSize{};
    ChildProcess child(command);
    std::string output;
    type(child, r.input);
    if (!r.after_output.empty()) {
      EXPECT_TRUE(read_until(child, output, r.after_output)) << r.name << ": no " << r.after_output;
      type(child, r.rest);
    }
    EXPECT_TRUE(read_until(child, output, "")) << r.name << " did not end";
    const auto status = child.wait(20s);
    EXPECT_TRUE(status && status->code == 0) << r.name;
  } else {
    const auto done = symulacje::testing::run_to_end(command, r.input, 20s);
    EXPECT_EQ(done.status.code, 0) << r.name << "\n" << done.err;
  }
  const auto names = loaded(scratch / "loader");
  fs::remove_all(scratch);
  return names;
}

TEST(Startup, OnlyASnapshotOrAPictureLoadsLibpngZlibOrLibsixel) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the loader's report is of the launcher");
  const std::string game = "A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n";
  std::string typed_game = game;
  for (char& c : typed_game)
    if (c == '\n') c = '\r';
  const std::string chart = "2\n4\n30\n50\n40\n50\n";
  const std::string typed_chart = "2\r4\r30\r50\r40\r50\r";
  const bool sixel = fs::exists(symulacje::testing::program_directory() / "libsymulacje_sixel.so");

  struct Expected {
    Launch run;
    bool png, zlib, libsixel;
  };
  const Expected cases[] = {
      {{"headless game", "gielda", game, false, false, nullptr}, false, false, false},
      {{"game in a terminal", "gielda", typed_game, true, false, nullptr}, false, false, false},
      {{"headless chart with snapshots", "harmonogram", chart + "\n", false, true, nullptr}, true, true, false},
      // Kitty's pictures are deflated by the PNG module.
      {{"chart in a terminal, kitty", "harmonogram", typed_chart, true, false, "kitty", "\x1b_G", "\r"},
       true,
       true,
       false},
      {{"chart in a terminal, sixel", "harmonogram", typed_chart, true, false, "sixel", "\x1bP", "\r"},
       false,
       false,
       sixel},
  };
  for (const Expected& c : cases) {
    const auto names = libraries_of(c.run);
    ASSERT_TRUE(has(names, "libc.so")) << c.run.name << ": the loader reported nothing";
    EXPECT_EQ(has(names, "libpng"), c.png) << c.run.name;
    EXPECT_EQ(has(names, "libz.so"), c.zlib) << c.run.name;
    EXPECT_EQ(has(names, "libsixel"), c.libsixel) << c.run.name;
    EXPECT_EQ(has(names, "libsymulacje_png.so"), c.png || c.zlib) << c.run.name;
  }
}

}  // namespace
