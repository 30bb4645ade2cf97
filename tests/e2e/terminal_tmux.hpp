// Runs a built program in a real terminal: a detached tmux server of its
// own, 80x25 unless asked otherwise, driven by send-keys and read with
// capture-pane. The program runs under a small shell script that records
// the terminal's modes (stty -g) before and after it and its exit status,
// then keeps the pane open so that what the run left can be read.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace symulacje::testing {

// Runs a command (no shell) and returns its standard output; its exit status
// goes to `status`. Killed after `seconds`.
std::string run_command(const std::vector<std::string>& argv, int* status = nullptr, double seconds = 20);

// One cell as capture-pane reports it. Colours are "rgb:R,G,B", "256:N",
// "ansi:N" (0..15) or "default".
struct StyledCell {
  std::string text = " ";
  std::string foreground = "default";
  std::string background = "default";
  bool blink = false;
  // A blank the terminal erased and nothing wrote since, after the last
  // cell written in its row: tmux keeps its colour (it fills an erase with
  // the background set) but capture-pane reports no cell there.
  bool cleared = false;
};
using StyledScreen = std::vector<std::vector<StyledCell>>;

// Parses the output of capture-pane -p -e -N.
StyledScreen parse_styled_capture(const std::string& capture, int columns);

struct TmuxOptions {
  std::vector<std::pair<std::string, std::string>> env;
  int columns = 80;
  int rows = 25;
  // Copy everything the program writes to the terminal to a file.
  bool record_output = false;
  // Run the program from an interactive bash with job control, typed at
  // its prompt, instead of from the recording script.
  bool from_shell = false;
  // A shell command the program is run under, its path and nothing else
  // after it (tests/e2e/without_proc.sh).
  std::string wrapper;
};

class TmuxRun {
 public:
  // `program` is a name in the build's bin directory; the run starts at
  // once, its scratch directory is `directory()`.
  TmuxRun(const std::string& program, const TmuxOptions& options);
  ~TmuxRun();
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  void type(const std::string& literal);    // send-keys -l
  void keys(const std::string& key_name);   // send-keys: "Enter", "BSpace", "F1", "C-c"
  void bytes(const std::string& raw);       // send-keys -H: exactly these bytes
  void answer(const std::string& literal);  // typed, then Enter

  // The screen as text, one string per row, trailing blanks removed.
  std::vector<std::string> rows();
  StyledScreen styled();
  std::string format(const std::string& format_text);  // display-message -p

  bool wait_until(const std::function<bool()>& condition, double seconds = 30);
  bool wait_for_text(const std::string& text, double seconds = 30);
  bool wait_for_exit(double seconds = 30);
  int exit_status() const;

  std::string stty_before() const;
  std::string stty_after() const;
  std::string stty_now();
  int program_pid();
  void resize(int columns, int rows);
  std::string recorded_output() const;
  // What the program wrote to standard error.
  std::string errors() const;
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;
  std::string socket_;
  std::filesystem::path directory_;
  std::string program_;
  int columns_;
};

// A real terminal showing bytes of the test's choosing, as if a program
// had written them: a tmux pane whose program copies a pipe of ours to it,
// the pane's terminal passing every byte on as it is. What a program wrote
// to a terminal of the test's own can be seen on it afterwards, the
// terminal resized where the program's was.
class TmuxScreen {
 public:
  TmuxScreen(int columns, int rows);
  ~TmuxScreen();
  TmuxScreen(const TmuxScreen&) = delete;
  TmuxScreen& operator=(const TmuxScreen&) = delete;

  // Shows the bytes, and returns once the terminal has taken them all in.
  void show(const std::string& bytes);
  void resize(int columns, int rows);
  StyledScreen styled() const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;
  std::filesystem::path directory_;
  std::string socket_;
  int pipe_ = -1;
  int shown_ = 0;
  int columns_;
};

}  // namespace symulacje::testing
