// The display a run shows its window on, treated badly: the X server killed
// or stopped, the window destroyed by another program. Under a whole run in
// a window and under a terminal run whose chart opens a window of its own,
// the run ends in bounded time, says why where something failed, leaves its
// snapshots whole and gives the terminal back as it found it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/x_session.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using symulacje::testing::ChildProcess;
using symulacje::testing::Command;
using symulacje::testing::ExitStatus;
using symulacje::testing::Stream;
using symulacje::testing::TerminalSize;
using symulacje::testing::XServer;

enum class Shown { WholeRunInAWindow, ChartWindowOfATerminalRun };
enum class Done { ServerKilled, ServerStoppedThenCtrlC, WindowDestroyed };

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The terminal as a new one is, and as the run must leave it: lines edited
// and echoed, signals from the keyboard, output processed.
bool ordinary_modes(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == (ICANON | ECHO | ISIG | IEXTEN) && (t.c_oflag & OPOST) &&
         (t.c_iflag & ICRNL);
}

// harmonogram in a terminal of its own on `x`, through its dialogue to the
// chart's key wait, its terminal output collected meanwhile.
class ChartRun {
 public:
  // `program`: a name in the program directory, or a path.
  ChartRun(const XServer& x, Shown shown, const std::string& program = "harmonogram") {
    directory_ = fs::temp_directory_path() /
                 ("symulacje-display-lost-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    Command c;
    c.argv = symulacje::testing::program_command(program);
    c.terminal = TerminalSize{};
    c.error = Stream::to_file(directory_ / "err");
    c.environment = {{"DISPLAY", x.display()},
                     {"SYMULACJE_DEVICE", shown == Shown::WholeRunInAWindow ? "window" : "terminal"},
                     {"SYMULACJE_SNAPSHOTS", snapshots().string()},
                     {"SYMULACJE_CLOCK", std::nullopt},
                     {"TERM", "xterm-256color"},
                     {"LC_ALL", "C.UTF-8"}};
    child_ = std::make_unique<ChildProcess>(c);
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        pollfd p{child_->output(), POLLIN, 0};
        if (::poll(&p, 1, 100) < 0) break;
        if (stop_) break;
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::read(child_->output(), buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program and its terminal are gone
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~ChartRun() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    fs::remove_all(directory_);
  }

  fs::path snapshots() const { return directory_ / "snapshots"; }
  void type(const std::string& bytes) { ASSERT_EQ(::write(child_->input(), bytes.data(), bytes.size()), bytes.size()); }
  std::optional<ExitStatus> wait(std::chrono::seconds limit) { return child_->wait(limit); }
  std::string errors() const { return slurp(directory_ / "err"); }
  termios modes_now() const {
    termios now{};
    ::tcgetattr(child_->input(), &now);
    return now;
  }
  // Everything written to the terminal, once the run has ended: read to
  // the terminal's hang-up.
  std::string output() {
    if (reader_.joinable()) reader_.join();
    return output_;
  }

 private:
  static inline std::atomic<int> counter_{0};
  fs::path directory_;
  std::unique_ptr<ChildProcess> child_;
  std::atomic<bool> stop_{false};
  std::string output_;
  std::thread reader_;
};

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(DisplayLost, TheRunEndsPromptlySayingWhyWithItsSnapshotsAndTheTerminalBack) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("this test shows the program in a window on an X server here");
  struct Case {
    Shown shown;
    Done done;
  };
  const Case cases[] = {
      {Shown::WholeRunInAWindow, Done::ServerKilled},
      {Shown::WholeRunInAWindow, Done::ServerStoppedThenCtrlC},
      {Shown::WholeRunInAWindow, Done::WindowDestroyed},
      {Shown::ChartWindowOfATerminalRun, Done::ServerKilled},
      {Shown::ChartWindowOfATerminalRun, Done::ServerStoppedThenCtrlC},
      {Shown::ChartWindowOfATerminalRun, Done::WindowDestroyed},
  };
  // One case's failed assertion ends that case only.
  const auto check = [](const Case& c) {
    const bool whole = c.shown == Shown::WholeRunInAWindow;
    SCOPED_TRACE(std::string(whole ? "a window run" : "a terminal run's chart window") + ", " +
                 (c.done == Done::ServerKilled      ? "the server killed"
                  : c.done == Done::WindowDestroyed ? "the window destroyed"
                                                    : "the server stopped, then Ctrl-C"));
    XServer x;
    ChartRun run(x, c.shown);
    // The dialogue, typed into the terminal in both kinds of run.
    run.type("2\r4\r30\r50\r40\r50\r");
    ASSERT_TRUE(eventually([&] { return fs::exists(run.snapshots() / "002.png"); })) << run.errors();
    const auto window = x.find_window("harmonogram");
    ASSERT_TRUE(window);
    switch (c.done) {
      case Done::ServerKilled: ::kill(x.server_pid(), SIGKILL); break;
      case Done::WindowDestroyed: x.run({"xdotool", "windowclose", *window}); break;
      case Done::ServerStoppedThenCtrlC:
        ::kill(x.server_pid(), SIGSTOP);
        run.type("\x03");
        break;
    }
    // Generous: the goal of well under a second is a benchmark's.
    const auto status = run.wait(10s);
    if (c.done == Done::ServerStoppedThenCtrlC) ::kill(x.server_pid(), SIGCONT);
    ASSERT_TRUE(status) << "the run did not end";
    const std::string errors = run.errors();
    EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("XIO"), std::string::npos) << errors;
    switch (c.done) {
      case Done::ServerKilled:
        EXPECT_EQ(status->code, 3);
        EXPECT_EQ(errors, "harmonogram: the display " + x.display() + " went away\n");
        break;
      case Done::WindowDestroyed:
        // As closing the window does.
        EXPECT_EQ(status->code, 130);
        EXPECT_EQ(errors, "");
        break;
      case Done::ServerStoppedThenCtrlC:
        // Ended in order, or, stuck on the display, as Ctrl-C ends a program.
        EXPECT_TRUE(status->code == 130 || status->signal == SIGINT) << status->code << " " << status->signal;
        break;
    }
    // The snapshots written before are whole.
    EXPECT_EQ(fs::file_size(run.snapshots() / "001.attr"), 25u * 161u);
    const std::string text = slurp(run.snapshots() / "001.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    EXPECT_EQ(symulacje::testing::read_png(run.snapshots() / "002.png").width, 640);
    EXPECT_TRUE(ordinary_modes(run.modes_now())) << "status " << status->code << ", signal " << status->signal
                                                 << "; modes " << std::hex << run.modes_now().c_lflag;
    if (!whole) {
      // Off the alternate screen, the cursor shown.
      const std::string out = run.output();
      const auto left = out.rfind("\x1b[?1049l");
      ASSERT_NE(left, std::string::npos);
      EXPECT_GT(left, out.rfind("\x1b[?1049h"));
      EXPECT_NE(out.find("\x1b[?25h", out.rfind("\x1b[?25l")), std::string::npos);
    }
  };
  for (const Case& c : cases) check(c);
}

// A window asked for where none can open: the message says which display
// could not be had, and nothing the libraries under the window print
// reaches the screen.
TEST(DisplayLost, AWindowWithoutADisplaySaysWhichDisplayCouldNotBeOpened) {
  if (!fs::exists(symulacje::testing::program_directory() / "libsymulacje_window.so"))
    GTEST_SKIP() << "the programs have no window device beside them";
  // A display number no server has taken.
  int free_display = 60;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free_display)) ||
         fs::exists("/tmp/.X" + std::to_string(free_display) + "-lock"))
    ++free_display;
  const std::string x_display = ":" + std::to_string(free_display);
  struct Case {
    std::optional<std::string> x, wayland;
    std::string error;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "no X11 or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {x_display, std::nullopt, "cannot open the X display '" + x_display + "' (DISPLAY)"},
      {std::nullopt, "wayland-nowhere", "cannot open the Wayland display 'wayland-nowhere' (WAYLAND_DISPLAY)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Command command;
    command.argv = symulacje::testing::program_command("stopnie");
    command.error = Stream::pipe();
    command.environment = {{"SYMULACJE_DEVICE", "window"},
                           {"DISPLAY", c.x},
                           {"WAYLAND_DISPLAY", c.wayland},
                           {"SDL_VIDEODRIVER", std::nullopt},
                           {"XDG_RUNTIME_DIR", std::nullopt}};
    const auto done = symulacje::testing::run_to_end(command, "5\n\n", 20s);
    EXPECT_EQ(done.status.code, 2);
    EXPECT_EQ(done.err, "stopnie: SYMULACJE_DEVICE=window: " + c.error + "\n");
  }
}

// A terminal run whose window module cannot be loaded shows its chart in
// the terminal, and says so once after the run.
TEST(DisplayLost, WithoutTheWindowModuleTheChartShowsInTheTerminalAndItIsSaid) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the modules are looked for beside the program");
  if (!fs::exists(symulacje::testing::program_directory() / "libsymulacje_window.so"))
    GTEST_SKIP() << "the programs have no window device beside them";
  const symulacje::testing::ProgramsWithout programs("libsymulacje_window.so", {"harmonogram"});
  XServer x;
  ChartRun run(x, Shown::ChartWindowOfATerminalRun, programs / "harmonogram");
  run.type("2\r4\r30\r50\r40\r50\r");
  ASSERT_TRUE(eventually([&] { return fs::exists(run.snapshots() / "002.png"); })) << run.errors();
  EXPECT_FALSE(x.find_window("harmonogram", 1s));
  run.type("\r");
  const auto status = run.wait(10s);
  ASSERT_TRUE(status) << "the run did not end";
  EXPECT_EQ(status->code, 0);
  // The chart's bars went to the terminal as half blocks.
  EXPECT_NE(run.output().find("\u2580"), std::string::npos);
  const std::string errors = run.errors();
  EXPECT_NE(errors.find("the window device is not installed"), std::string::npos) << errors;
  EXPECT_NE(errors.find("the graphics were shown in the terminal"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
