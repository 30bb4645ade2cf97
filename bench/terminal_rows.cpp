/*
 * Runs programs in a pseudo-terminal with the terminal device and counts the bytes they write to
 * it. run_in_terminal types the keys and collects the output, and terminal_rows turns that into
 * two rows: a gielda game's output against its headless transcript, and the size of one sixel
 * picture of the harmonogram chart. A row that cannot be measured still appears, as unavailable or
 * failed.
 */
#include <algorithm>
#include <filesystem>

#include "bench/idle.hpp"
#include "bench/rows.hpp"

namespace symulacje::bench {
namespace {

namespace fs = std::filesystem;

// With both texts empty the run succeeded. `unavailable` means that the build lacks a device and
// `problem` that the run went wrong; at most one of them is set.
struct TerminalRun {
  std::string output;
  std::string problem;
  std::string unavailable;
};

const std::vector<std::string> kNoTerminal = {"this build has no terminal device"};

// A run in a pseudo-terminal: keys typed once the program reads them raw,
// one at a time as a person types (each after the screen has answered the
// one before) or all at once, then `more` keys once the program has shown
// what they led to and sits waiting.
TerminalRun run_in_terminal(const Options& o, const std::string& program, const std::string& keys, bool one_by_one,
                            const Environment& env, const std::vector<std::string>& missing_messages,
                            const std::string& more = "") {
  TerminalRun run;
  Child child(
      Launch{o.bin + "/" + program, with(with(base_environment(), {{"SYMULACJE_DEVICE", "terminal"}}), env), true});
  // Nothing is typed unless the program takes the keys raw, and one that does not is given 1 s to
  // end below instead of 20 s.
  const bool raw = child.wait_for_raw_mode(10s);
  if (raw) {
    if (one_by_one) {
      // The first screen, then every key's answer, before the next key.
      child.wait_for_answer(0, 30ms, 2s);
      for (char key : keys) {
        // Taken before the key is written, so that even an immediate answer counts as new output.
        const std::size_t before = child.output_size();
        child.write(std::string(1, key));
        child.wait_for_answer(before, 30ms, 2s);
      }
    } else {
      child.write(keys);
    }
    if (!more.empty()) {
      // A key typed while the program still works would be typed ahead,
      // and a device need not show what a waiting key replaces at once.
      wait_until_idle(child, 0ns, 300ms, 20s);
      child.write(more);
    }
  }
  // The output is read after this wait, so it includes what the program writes while ending.
  const Exit e = child.wait(raw ? 20s : 1s);
  const std::string err = child.error_output();
  run.output = child.output();
  // Tested first, because a program without its device may also miss raw mode or exit with an
  // error, and would then be reported as failed.
  if (const auto m = missing_device(err, missing_messages)) {
    run.unavailable = *m;
  } else if (!raw) {
    run.problem = "the program never took the terminal's keys raw";
  } else if (e.status != 0) {
    run.problem = "exit status " + std::to_string(e.status) + (err.empty() ? "" : ": " + one_line(err));
  }
  return run;
}

// The worked examples end their lines with a newline, but the Enter key sends a carriage return:
// "2\n4\n" becomes "2\r4\r".
std::string typed(std::string keys) {
  std::replace(keys.begin(), keys.end(), '\n', '\r');
  return keys;
}

}  // namespace

std::vector<Row> terminal_rows(const Options& o, std::optional<std::size_t> gielda_transcript) {
  std::vector<Row> rows;
  const std::string game_name = "3. terminal bytes / text bytes, gielda game";
  const std::string sixel_name = "3. one sixel frame, two-processor chart";
  const std::string terminal_missing = BENCH_HAVE_TERMINAL ? "" : "no terminal device in this build";

  progress("terminal output: a gielda game in a pty");
  if (!terminal_missing.empty()) {
    rows.push_back(unavailable(game_name, "≤ 1.5", terminal_missing));
  } else if (!fs::exists(o.bin + "/gielda")) {
    rows.push_back(unavailable(game_name, "≤ 1.5", "gielda not built"));
  } else if (!gielda_transcript) {
    rows.push_back({game_name, "failed (no headless transcript)", "≤ 1.5", "", ""});
  } else {
    // Typed one by one, so the count includes the screen's answer to each key, as in a game played
    // by hand.
    const TerminalRun run = run_in_terminal(o, "gielda", typed(worked_example("gielda").input), true, {}, kNoTerminal);
    if (!run.unavailable.empty()) {
      rows.push_back(unavailable(game_name, "≤ 1.5", run.unavailable));
    } else if (!run.problem.empty()) {
      rows.push_back({game_name, "failed (" + run.problem + ")", "≤ 1.5", "", ""});
    } else {
      // Terminal bytes for each byte of plain text: 1500 against a transcript of 1000 gives 1.50,
      // which still meets the goal.
      const double ratio = static_cast<double>(run.output.size()) / static_cast<double>(*gielda_transcript);
      rows.push_back({game_name, fixed(ratio, 2), "≤ 1.5", ratio <= 1.5 ? "met" : "MISSED",
                      std::to_string(run.output.size()) +
                          " bytes to the terminal (TERM=xterm-256color, keys typed one by one) vs " +
                          std::to_string(*gielda_transcript) + " of headless transcript"});
    }
  }

  progress("terminal output: the two-processor chart as sixel in a pty");
  if (!terminal_missing.empty()) {
    rows.push_back(unavailable(sixel_name, "≤ 8 KiB", terminal_missing));
  } else if (!fs::exists(o.bin + "/harmonogram")) {
    rows.push_back(unavailable(sixel_name, "≤ 8 KiB", "harmonogram not built"));
  } else {
    const std::string dcs = "\x1bP", st = "\x1b\\";
    const TerminalRun run =
        run_in_terminal(o, "harmonogram", typed("2\n4\n30\n50\n40\n50\n"), false, {{"SYMULACJE_PICTURES", "sixel"}},
                        {"this build has no terminal device", "this build has no sixel pictures"}, " ");
    // Every sixel image in the output, introducer to string terminator.
    std::vector<std::size_t> frames;
    for (std::size_t at = run.output.find(dcs); at != std::string::npos; at = run.output.find(dcs, at + 1)) {
      // An image with no terminator was cut off, so the search ends there and the image is not
      // counted.
      const std::size_t end = run.output.find(st, at);
      if (end == std::string::npos) break;
      // Both markers are part of the size: an introducer at 100 and a terminator at 5098 give 5098
      // + 2 - 100 = 5000 bytes.
      frames.push_back(end + st.size() - at);
      at = end;
    }
    if (!run.unavailable.empty()) {
      rows.push_back(unavailable(sixel_name, "≤ 8 KiB", run.unavailable));
    } else if (!run.problem.empty() || frames.empty()) {
      rows.push_back({sixel_name,
                      "failed (" + (run.problem.empty() ? "no sixel image in the output" : run.problem) + ")",
                      "≤ 8 KiB", "", ""});
    } else {
      // The last complete image is the one measured, and the others appear only in the frame
      // count. Exactly 8192 bytes is 8.0 KiB and still meets the goal.
      const double kib = static_cast<double>(frames.back()) / 1024.0;
      rows.push_back({sixel_name, fixed(kib, 1) + " KiB", "≤ 8 KiB", kib <= 8.0 ? "met" : "MISSED",
                      std::to_string(frames.back()) + " bytes, 640x480 picture (pty 80x25 of 10x20 px); " +
                          std::to_string(frames.size()) + " frame(s), " + std::to_string(run.output.size()) +
                          " bytes in all"});
    }
  }
  return rows;
}

}  // namespace symulacje::bench
