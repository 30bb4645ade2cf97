// The display a run shows its window on, treated badly: the X server killed
// or stopped, the window destroyed by another program, a display that takes
// the connection and never answers. Under a whole run in a window and under
// a terminal run whose chart opens a window of its own, the run ends in
// bounded time (or goes on in the terminal), says why where something
// failed, leaves its snapshots whole and gives the terminal back as it found
// it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
enum class Done { ServerKilled, ServerStoppedThenCtrlC, ServerStoppedAWhile, WindowDestroyed };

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

// harmonogram in a terminal of its own on the X display `display`, through
// its dialogue to the chart's key wait, its terminal output collected
// meanwhile.
class ChartRun {
 public:
  // `program`: a name in the program directory, or a path.
  ChartRun(const std::string& display, Shown shown, const std::string& program = "harmonogram") {
    directory_ = fs::temp_directory_path() /
                 ("symulacje-display-lost-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    Command c;
    c.argv = symulacje::testing::program_command(program);
    c.terminal = TerminalSize{};
    c.error = Stream::to_file(directory_ / "err");
    c.environment = {{"DISPLAY", display},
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

// stopnie as a whole run in a window on the displays named (each unset
// when not), standard error piped; nothing of SDL's own choosing.
Command window_run(const std::optional<std::string>& x, const std::optional<std::string>& wayland,
                   const std::optional<std::string>& runtime_directory) {
  Command command;
  command.argv = symulacje::testing::program_command("stopnie");
  command.error = Stream::pipe();
  command.environment = {{"SYMULACJE_DEVICE", "window"},
                         {"DISPLAY", x},
                         {"WAYLAND_DISPLAY", wayland},
                         {"SDL_VIDEODRIVER", std::nullopt},
                         {"XDG_RUNTIME_DIR", runtime_directory}};
  return command;
}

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
      {Shown::WholeRunInAWindow, Done::ServerStoppedAWhile},
      {Shown::WholeRunInAWindow, Done::WindowDestroyed},
      {Shown::ChartWindowOfATerminalRun, Done::ServerKilled},
      {Shown::ChartWindowOfATerminalRun, Done::ServerStoppedThenCtrlC},
      {Shown::ChartWindowOfATerminalRun, Done::ServerStoppedAWhile},
      {Shown::ChartWindowOfATerminalRun, Done::WindowDestroyed},
  };
  // One case's failed assertion ends that case only.
  const auto check = [](const Case& c) {
    const bool whole = c.shown == Shown::WholeRunInAWindow;
    SCOPED_TRACE(std::string(whole ? "a window run" : "a terminal run's chart window") + ", " +
                 (c.done == Done::ServerKilled          ? "the server killed"
                  : c.done == Done::WindowDestroyed     ? "the window destroyed"
                  : c.done == Done::ServerStoppedAWhile ? "the server stopped a while, the key typed meanwhile"
                                                        : "the server stopped, then Ctrl-C"));
    XServer x;
    ChartRun run(x.display(), c.shown);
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
      case Done::ServerStoppedAWhile:
        // The run's last calls on the display wait for it, longer than the
        // watch on the terminal waits before it reads the terminal itself.
        ::kill(x.server_pid(), SIGSTOP);
        run.type("\r");
        std::this_thread::sleep_for(1s);
        ::kill(x.server_pid(), SIGCONT);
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
      case Done::ServerStoppedAWhile:
        // A display that answers again is one the run goes on with.
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(errors, "");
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
    const auto done = symulacje::testing::run_to_end(window_run(c.x, c.wayland, std::nullopt), "5\n\n", 20s);
    EXPECT_EQ(done.status.code, 2);
    EXPECT_EQ(done.err, "stopnie: SYMULACJE_DEVICE=window: " + c.error + "\n");
  }
}

// Where a display would be, something that takes every connection and never
// says a word: a TCP port of its own on 127.0.0.1 (X display N is port
// 6000 + N), or a Unix socket in a runtime directory of its own, where a
// Wayland compositor's would be. The kernel takes the connections without
// the listener's help.
class SilentListener {
 public:
  SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no port to listen on");
    name_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - 6000);
  }
  explicit SilentListener(const fs::path& directory) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    name_ = "wayland-silent";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (directory / name_).string();
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0)
      throw std::runtime_error("no socket to listen on");
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // What DISPLAY or WAYLAND_DISPLAY names it by.
  const std::string& name() const { return name_; }
  // How many connections were made to it, each since closed by its other
  // side; -1 when one is still open.
  int connections_closed() const {
    int closed = 0;
    for (;;) {
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, 0) <= 0) return closed;
      const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return closed;
      // What the other side sent (an X connection's setup), then its end.
      bool ended = false;
      for (pollfd p{connection, POLLIN, 0}; !ended && ::poll(&p, 1, 2000) == 1;) {
        char buffer[256];
        ended = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
      }
      ::close(connection);
      if (!ended) return -1;
      ++closed;
    }
  }

 private:
  int fd_;
  std::string name_;
};

// A display that takes the connection and never answers is one the run
// cannot have, said as such: a window run ends (status 2), a terminal run
// shows its chart in the terminal and says why after it. Nothing of the run
// stays connected to it. The cases run side by side: each waits out the
// same 5 s.
TEST(DisplayLost, ADisplayThatNeverAnswersIsOneTheRunCannotHave) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the terminal run's case shows the program in a terminal of its own here");
  if (!fs::exists(symulacje::testing::program_directory() / "libsymulacje_window.so"))
    GTEST_SKIP() << "the programs have no window device beside them";
  const fs::path runtime = fs::temp_directory_path() / ("symulacje-silent-" + std::to_string(::getpid()));
  fs::remove_all(runtime);
  fs::create_directories(runtime);
  const SilentListener port;
  const SilentListener wayland(runtime);
  const std::string x_named = "the X display '" + port.name() + "' (DISPLAY)";
  const std::string wayland_named = "the Wayland display '" + wayland.name() + "' (WAYLAND_DISPLAY)";
  struct Case {
    std::optional<std::string> x, wayland;
    std::string error;
  };
  const Case cases[] = {
      {port.name(), std::nullopt, x_named + " did not answer within 5 s"},
      {std::nullopt, wayland.name(), wayland_named + " did not answer within 5 s"},
      {port.name(), wayland.name(), "neither " + x_named + " nor " + wayland_named + " answered within 5 s"},
  };
  std::vector<std::unique_ptr<ChildProcess>> window_runs;
  for (const Case& c : cases)
    window_runs.push_back(std::make_unique<ChildProcess>(window_run(c.x, c.wayland, runtime.string())));

  // The terminal run's display is the silent port too. To a run an X
  // server stopped is the same (the kernel takes the connection, nobody
  // answers), but one stopped here can be continued behind the test's back:
  // the kernel continues the stopped processes of a process group it finds
  // orphaned.
  ChartRun run(port.name(), Shown::ChartWindowOfATerminalRun);
  run.type("2\r4\r30\r50\r40\r50\r");

  for (std::size_t i = 0; i < window_runs.size(); ++i) {
    SCOPED_TRACE(cases[i].error);
    const auto status = window_runs[i]->wait(20s);
    ASSERT_TRUE(status) << "the window run did not end";
    EXPECT_EQ(status->code, 2);
    std::string errors;
    char buffer[512];
    for (ssize_t n; (n = ::read(window_runs[i]->error(), buffer, sizeof buffer)) > 0;)
      errors.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(errors, "stopnie: SYMULACJE_DEVICE=window: " + cases[i].error + "\n");
  }

  ASSERT_TRUE(eventually([&] { return fs::exists(run.snapshots() / "002.png"); })) << run.errors();
  run.type("\r");
  const auto status = run.wait(10s);
  ASSERT_TRUE(status) << "the terminal run did not end";
  EXPECT_EQ(status->code, 0);
  // The chart's bars went to the terminal as half blocks.
  EXPECT_NE(run.output().find("\u2580"), std::string::npos);
  EXPECT_EQ(run.errors(),
            "harmonogram: " + x_named + " did not answer within 5 s; the graphics were shown in the terminal\n");
  EXPECT_TRUE(ordinary_modes(run.modes_now()));

  EXPECT_GT(port.connections_closed(), 0);
  EXPECT_GT(wayland.connections_closed(), 0);
  fs::remove_all(runtime);
}

// A terminal run whose window module cannot be loaded shows its chart in
// the terminal, and says so once after the run.
TEST(DisplayLost, WithoutTheWindowModuleTheChartShowsInTheTerminalAndItIsSaid) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the modules are looked for beside the program");
  if (!fs::exists(symulacje::testing::program_directory() / "libsymulacje_window.so"))
    GTEST_SKIP() << "the programs have no window device beside them";
  const symulacje::testing::ProgramsWithout programs("libsymulacje_window.so", {"harmonogram"});
  XServer x;
  ChartRun run(x.display(), Shown::ChartWindowOfATerminalRun, programs / "harmonogram");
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
