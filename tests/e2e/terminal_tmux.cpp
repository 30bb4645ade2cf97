/*
 * Drives private tmux servers by running tmux command lines, and turns what they print into rows
 * of text or styled cells. TmuxRun writes shell scripts to a scratch directory and starts a
 * session on them; the scripts leave the exit status, terminal modes and error output there as
 * files, which the accessors read back. TmuxScreen has no program under test: it feeds bytes
 * through a fifo to a cat in the pane. Both reach their server through tmux_at and run_command by
 * the socket in their directory, and both give captures to parse_styled_capture with the current
 * width. Results are valid only after the matching wait, so callers wait first and read
 * afterwards.
 */
#include "e2e/terminal_tmux.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.hpp"
#include "support/program_run.hpp"

namespace symulacje::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string, which exit_status and program_pid count
// on.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim_end(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// Single-quotes a string for the shell. A quote inside closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// The colour of SGR parameters starting at p[i] (38 or 48), advancing i.
std::string extended_colour(const std::vector<int>& p, std::size_t& i) {
  // Direct colour takes five parameters. With p = {38, 2, 0, 170, 0} and i = 0 the result is
  // rgb:0,170,0 and i ends at 4, the last one used, since the caller's loop adds one more.
  if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
    const std::string c =
        "rgb:" + std::to_string(p[i + 2]) + "," + std::to_string(p[i + 3]) + "," + std::to_string(p[i + 4]);
    i += 4;
    return c;
  }
  if (i + 2 < p.size() && p[i + 1] == 5) {
    const int n = p[i + 2];
    i += 2;
    // The first 16 palette entries get the same names as the short codes 30-37 and 90-97, so a
    // colour compares equal whichever way it was sent.
    return n < 16 ? "ansi:" + std::to_string(n) : "256:" + std::to_string(n);
  }
  // Incomplete or unknown forms leave i alone, so the parameters after it are then read as codes
  // of their own.
  return "default";
}

// A tmux command to the server at `socket`; its output's lines.
std::vector<std::string> tmux_at(const std::string& socket, std::vector<std::string> args) {
  // The private socket keeps these commands away from any tmux the user has running, and /dev/null
  // as configuration keeps personal settings out. -u makes tmux treat the terminal as UTF-8.
  args.insert(args.begin(), {"tmux", "-u", "-S", socket, "-f", "/dev/null"});
  std::vector<std::string> lines;
  std::istringstream out(run_command(args));
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Any std::runtime_error from the run ends as status 127 and empty output, so a caller that passes
// no status cannot tell a failure from a command that printed nothing.
std::string run_command(const std::vector<std::string>& argv, int* status, double seconds) {
  Command command;
  command.argv = argv;
  try {
    Completed done = run_to_end(command, "", std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    if (status != nullptr) *status = done.status.code;
    return std::move(done.out);
  } catch (const std::runtime_error&) {
    if (status != nullptr) *status = 127;  // as a shell says of a command it cannot find
    return {};
  }
}

// Walks the capture once, with the pen holding the colours and blink set so far. The pen is not
// reset at a newline, so a colour set in one row goes on into the next until a sequence changes
// it.
StyledScreen parse_styled_capture(const std::string& capture, int columns) {
  StyledScreen screen;
  std::vector<StyledCell> row;
  StyledCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    const char c = capture[i];
    if (c == '\n') {
      // Rows come out exactly `columns` wide: short ones are filled with cleared cells, longer
      // ones cut. An empty line becomes a full row of cleared cells.
      row.resize(static_cast<std::size_t>(columns), StyledCell{.cleared = true});
      screen.push_back(row);
      row.clear();
      ++i;
      continue;
    }
    if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < capture.size() && ((capture[j] >= '0' && capture[j] <= '9') || capture[j] == ';' || capture[j] == ':'))
        ++j;
      // Sequences with another final byte are stepped over without touching the pen.
      if (j < capture.size() && capture[j] == 'm') {
        std::vector<int> p;
        std::stringstream s(capture.substr(i + 2, j - i - 2));
        // An omitted number means 0, and a sequence with no parameters at all yields nothing here,
        // so the next line supplies the 0 that resets the pen.
        for (std::string n; std::getline(s, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
        if (p.empty()) p.push_back(0);
        // k is handed to extended_colour by reference, which moves it past the colour's own
        // numbers; otherwise the 5 in 38;5;130 would switch blink on. Codes not listed, such as
        // bold, are ignored.
        for (std::size_t k = 0; k < p.size(); ++k) {
          const int n = p[k];
          if (n == 0)
            pen = StyledCell{};
          else if (n == 5)
            pen.blink = true;
          else if (n == 25)
            pen.blink = false;
          else if (n >= 30 && n <= 37)
            pen.foreground = "ansi:" + std::to_string(n - 30);
          else if (n >= 90 && n <= 97)
            pen.foreground = "ansi:" + std::to_string(n - 90 + 8);
          else if (n >= 40 && n <= 47)
            pen.background = "ansi:" + std::to_string(n - 40);
          else if (n >= 100 && n <= 107)
            pen.background = "ansi:" + std::to_string(n - 100 + 8);
          else if (n == 39)
            pen.foreground = "default";
          else if (n == 49)
            pen.background = "default";
          else if (n == 38)
            pen.foreground = extended_colour(p, k);
          else if (n == 48)
            pen.background = extended_colour(p, k);
        }
      }
      i = j + 1;
      continue;
    }
    // One UTF-8 character.
    std::size_t length = 1;
    // The lead byte tells the length: 0xE2 starts three bytes, 0xC5 two. Without the cast a signed
    // char would be negative here and every such byte would count as a character of its own.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xF0)
      length = 4;
    else if (byte >= 0xE0)
      length = 3;
    else if (byte >= 0xC0)
      length = 2;
    StyledCell cell = pen;
    cell.text = capture.substr(i, length);
    row.push_back(cell);
    i += length;
  }
  // A last row without a newline still counts; a capture ending in a newline gets no extra row.
  if (!row.empty()) {
    row.resize(static_cast<std::size_t>(columns), StyledCell{.cleared = true});
    screen.push_back(row);
  }
  return screen;
}

TmuxRun::TmuxRun(const std::string& program, const TmuxOptions& options)
    : program_(program), columns_(options.columns) {
  // Asked once per test process; a tmux that cannot be started shows as status 127.
  static const bool tmux_installed = [] {
    int status = -1;
    run_command({"tmux", "-V"}, &status);
    return status == 0;
  }();
  if (!tmux_installed) throw std::runtime_error("tmux is not installed (scripts/install-dependencies.sh installs it)");
  static std::atomic<int> counter{0};
  // The process id separates test processes running side by side, the counter the runs within one.
  // A directory left by an earlier process with the same id is removed below.
  const std::string id = std::to_string(::getpid()) + "-" + std::to_string(counter++);
  directory_ = std::filesystem::temp_directory_path() / ("symulacje-tmux-" + id);
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  socket_ = (directory_ / "socket").string();

  // The program sees only what the test chose: no display (no window), no
  // colour or terminal hints from the machine running the tests.
  std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM -u KITTY_WINDOW_ID -u SYMULACJE_DEVICE"
      " -u SYMULACJE_PICTURES -u SYMULACJE_SNAPSHOTS LC_ALL=C.UTF-8";
  // These follow the -u options, so a test can set again a variable cleared above, such as
  // COLORTERM. Values are quoted but names are not, so a name must be a plain shell word.
  for (const auto& [name, value] : options.env) command += " " + name + "=" + quote(value);
  // Left unquoted, so that the wrapper may be several words.
  if (!options.wrapper.empty()) command += " " + options.wrapper;
  // An absolute `program` replaces the build's directory, as path's operator/ does.
  command += " " + quote((program_directory() / program).string());
  // Messages of the program (and of the sanitizers) would scribble over the
  // screen under test: they go to a file instead.
  command += " 2> " + quote((directory_ / "stderr").string());

  const std::string d = quote(directory_.string());
  // The order matters: $? must be read right after the program, and status gets its final name
  // last, by a rename. Once wait_for_exit sees that file, the status is complete and stty_after is
  // already written.
  const std::string recorded =
      "ulimit -c 0\n"
      "stty -g > stty_before\n" +
      command +
      "\n"
      "echo $? > status.part\n"
      "stty -g > stty_after\n"
      "mv status.part status\n";
  // The temporary stream closes at the end of the statement, so the file is complete before tmux
  // starts.
  std::ofstream(directory_ / "program.sh") << "cd " << d << "\n" << recorded;
  std::string script = "cd " + d + "\n";
  if (options.from_shell) {
    script += "exec bash --norc --noprofile -i\n";
  } else {
    // The program waits for the file `go`, for about 30 seconds (600 times 0.05), so that
    // pipe-pane is in place before its first byte. The closing sleep keeps the pane alive for
    // reading after the program ends.
    script +=
        "i=0; while [ ! -e go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        "sh program.sh\n"
        "exec sleep 600\n";
  }
  std::ofstream(directory_ / "run.sh") << script;
  tmux({"new-session", "-d", "-x", std::to_string(options.columns), "-y", std::to_string(options.rows), "-s", "main",
        "sh " + (directory_ / "run.sh").string()});
  if (options.record_output)
    tmux({"pipe-pane", "-t", "main", "-O", "cat > " + quote((directory_ / "output").string())});
  if (options.from_shell) {
    // A cursor off column 0 means that bash has drawn its prompt. The result is not checked: after
    // 10 seconds the command is typed anyway.
    wait_until([&] { return format("#{cursor_x}") != "0"; }, 10);
    type("PS1='$ '; sh program.sh");
    keys("Enter");
  } else {
    std::ofstream(directory_ / "go") << "go\n";
  }
}

TmuxRun::~TmuxRun() {
  // The server goes first, since its socket and the files its pane writes are in the directory
  // removed next.
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> TmuxRun::tmux(std::vector<std::string> args) const {
  return tmux_at(socket_, std::move(args));
}

// With -l the text is sent as characters, so "Enter" arrives as five letters; keys() leaves it out
// to have names looked up.
void TmuxRun::type(const std::string& literal) { tmux({"send-keys", "-t", "main", "-l", literal}); }
void TmuxRun::keys(const std::string& key_name) { tmux({"send-keys", "-t", "main", key_name}); }
void TmuxRun::bytes(const std::string& raw) {
  std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
  for (char c : raw) {
    char hex[4];
    // The cast keeps bytes from 0x80 up from being sign-extended into more than two digits.
    // Escape, O, P go out as 1b 4f 50.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.push_back(hex);
  }
  tmux(args);
}
void TmuxRun::answer(const std::string& literal) {
  type(literal);
  keys("Enter");
}

std::vector<std::string> TmuxRun::rows() {
  std::vector<std::string> out;
  for (auto& line : tmux({"capture-pane", "-p", "-t", "main"})) out.push_back(trim_end(line));
  return out;
}

StyledScreen TmuxRun::styled() {
  std::string capture;
  // -e keeps the colours and -N the trailing spaces, which rows() drops. The newlines that tmux_at
  // split on are put back for the parser.
  for (auto& line : tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"})) capture += line + "\n";
  return parse_styled_capture(capture, columns_);
}

std::string TmuxRun::format(const std::string& format_text) {
  const auto lines = tmux({"display-message", "-p", "-t", "main", format_text});
  return lines.empty() ? std::string() : lines.front();
}

// The condition is tested before the deadline, so it runs at least once even with 0 seconds. Its
// own running time is not cut short.
bool TmuxRun::wait_until(const std::function<bool()>& condition, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The text must lie within one row, and as rows are trimmed, a trailing blank in it will not match
// at a row's end.
bool TmuxRun::wait_for_text(const std::string& text, double seconds) {
  return wait_until(
      [&] {
        for (const auto& row : rows())
          if (row.find(text) != std::string::npos) return true;
        return false;
      },
      seconds);
}

bool TmuxRun::wait_for_exit(double seconds) {
  return wait_until([&] { return std::filesystem::exists(directory_ / "status"); }, seconds);
}

// -1 until the script has written the file, so call it after wait_for_exit. A program ended by a
// signal shows as the shell reports it, 128 plus the signal's number.
int TmuxRun::exit_status() const {
  const std::string s = trim_end(slurp(directory_ / "status"));
  return s.empty() ? -1 : std::stoi(s);
}

std::string TmuxRun::stty_before() const { return trim_end(slurp(directory_ / "stty_before")); }
std::string TmuxRun::stty_after() const { return trim_end(slurp(directory_ / "stty_after")); }
// Asks the pane's own terminal device, so it tells the modes while the program is still running.
std::string TmuxRun::stty_now() { return trim_end(run_command({"stty", "-g", "-F", format("#{pane_tty}")})); }

int TmuxRun::program_pid() {
  // The program runs somewhere below the pane's first process (the script
  // or the shell), under its own name once env has started it.
  const std::string name = "/" + program_;
  // Searches the whole process tree each time, for at least 10 seconds in all (500 times 20 ms),
  // because the program may not have started yet. A process that ends meanwhile reads as empty and
  // is passed over.
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::vector<std::string> pending = {format("#{pane_pid}")};
    while (!pending.empty()) {
      const std::string pid = pending.back();
      pending.pop_back();
      const std::string cmdline = slurp("/proc/" + pid + "/cmdline");
      // Arguments in cmdline are separated by NUL bytes, so this is the path the process was
      // started with.
      const std::string first = cmdline.substr(0, cmdline.find('\0'));
      if (first.size() >= name.size() && first.compare(first.size() - name.size(), name.size(), name) == 0)
        return std::stoi(pid);
      std::istringstream children(slurp("/proc/" + pid + "/task/" + pid + "/children"));
      for (std::string child; children >> child;) pending.push_back(child);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

void TmuxRun::resize(int columns, int rows) {
  // styled() pads rows to this width, so it must change together with the window.
  columns_ = columns;
  tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// Empty unless the run was made with record_output.
std::string TmuxRun::recorded_output() const { return slurp(directory_ / "output"); }

TmuxScreen::TmuxScreen(int columns, int rows) : columns_(columns) {
  static std::atomic<int> counter{0};
  directory_ = std::filesystem::temp_directory_path() /
               ("symulacje-tmux-screen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  socket_ = (directory_ / "socket").string();
  const std::string fifo = (directory_ / "bytes").string();
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("no fifo for tmux");
  // Opened both ways, so that neither side waits for the other to open it.
  pipe_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  // Holding the fifo open for writing also keeps cat from meeting the end of its input between two
  // calls of show().
  if (pipe_ < 0) throw std::runtime_error("cannot open the fifo for tmux");
  // Raw: "\n" reaches tmux as "\n", as it left a program in raw mode.
  tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-s", "main",
        "stty raw -echo; exec cat " + quote(fifo)});
}

TmuxScreen::~TmuxScreen() {
  tmux({"kill-server"});
  ::close(pipe_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> TmuxScreen::tmux(std::vector<std::string> args) const {
  return tmux_at(socket_, std::move(args));
}

void TmuxScreen::show(const std::string& bytes) {
  // Followed by a title of its own, which the pane has once it has read
  // everything before it; a title changes no cell.
  const std::string mark = "shown " + std::to_string(++shown_);
  const std::string all = bytes + "\x1b]2;" + mark + "\x07";
  // A write may take just part of the bytes, so it goes on from where the last one stopped.
  for (std::size_t at = 0; at < all.size();) {
    const ssize_t n = ::write(pipe_, all.data() + at, all.size() - at);
    if (n <= 0) throw std::runtime_error("cannot write to the fifo for tmux");
    at += static_cast<std::size_t>(n);
  }
  // The number in the mark differs for each call, so the title left by an earlier show() cannot
  // end this wait, even when the same bytes are shown twice.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    const auto title = tmux({"display-message", "-p", "-t", "main", "#{pane_title}"});
    if (!title.empty() && title.front() == mark) return;
    if (Clock::now() >= deadline) throw std::runtime_error("tmux did not show the bytes");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TmuxScreen::resize(int columns, int rows) {
  columns_ = columns;
  tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

StyledScreen TmuxScreen::styled() const {
  std::string capture;
  for (auto& line : tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"})) capture += line + "\n";
  return parse_styled_capture(capture, columns_);
}
std::string TmuxRun::errors() const { return slurp(directory_ / "stderr"); }

}  // namespace symulacje::testing
