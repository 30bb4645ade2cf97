// Measures the programs against their limits, side by side in one run, and
// prints one table. The machines this runs on are shared and noisy, so every
// row is a ratio of two things measured close together, or a count that
// does not depend on speed at all.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/rows.hpp"

namespace {

using namespace symulacje::bench;

// Options are taken left to right, so a repeated one overwrites the earlier value. The first
// argument that matches nothing prints the usage text and returns false, with the arguments before
// it already stored in `o`.
bool parse_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The rest of the argument after `prefix`, or nullopt when it starts differently: for
    // "--rounds=7" and "--rounds=" this is "7". A bare "--bin=" still matches and gives an empty
    // string, which replaces the default.
    auto value = [&](const std::string& prefix) -> std::optional<std::string> {
      if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
      return std::nullopt;
    };
    if (const auto bin = value("--bin=")) {
      o.bin = *bin;
    } else if (const auto soft_real_bin = value("--soft-real-bin=")) {
      o.soft_real_bin = *soft_real_bin;
    } else if (const auto aarch64_bin = value("--aarch64-bin=")) {
      o.aarch64_bin = *aarch64_bin;
    } else if (const auto rounds = value("--rounds=")) {
      // atoi gives 0 for text that is not a number, so "--rounds=x" and "--rounds=0" both become
      // 1. flight_rows takes the smallest and largest ratio of its rounds and needs at least one.
      o.rounds = std::max(1, std::atoi(rounds->c_str()));
    } else if (const auto runs = value("--runs=")) {
      o.runs = std::max(1, std::atoi(runs->c_str()));
    } else if (const auto only = value("--only=");
               only && (*only == "flight" || *only == "whole" || *only == "terminal" || *only == "trig" ||
                        *only == "idle" || *only == "browser" || *only == "snapshots")) {
      // Reached only with one of the seven names in the condition. A misspelt name makes the
      // condition false and ends in the usage text, instead of a run that matches no rows.
      o.only = *only;
    } else {
      std::cerr << "usage: " << argv[0]
                << " [--bin=DIR] [--soft-real-bin=DIR] [--aarch64-bin=DIR] [--rounds=N] [--runs=N]"
                   " [--only=flight|whole|terminal|trig|idle|browser|snapshots]\n"
                << "  --bin     where the programs are (default " << SYMULACJE_BIN_DIR << ")\n"
                << "  --soft-real-bin  where orbita built with our own real is (default " << SYMULACJE_SOFT_REAL_BIN_DIR
                << ")\n"
                << "  --aarch64-bin  where orbita built for aarch64 is, run under qemu-aarch64 (default "
                << SYMULACJE_AARCH64_BIN_DIR << ")\n"
                << "  --rounds  flights of each kind, side by side with the bare loop (default 5)\n"
                << "  --runs    whole runs of each program, interleaved (default 20)\n"
                << "  --only    just the flight rows (1), the whole-run and memory rows (2, 4) or the\n"
                << "            terminal rows (3, which take the gielda transcript from a whole run), or the\n"
                << "            sin and cos rows (5), the key-wait CPU and lost-display rows (6, 7), or the\n"
                << "            page in Chromium (8, needs build-web/site and tests/browser's npm packages), or\n"
                << "            durable snapshots against unsynced ones, on tmpfs and on disk (9)\n";
      return false;
    }
  }
  return true;
}

}  // namespace

// The exit status is 2 for bad options, 1 when an exception stops the measuring, and 0 once the
// table is printed.
int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) return 2;
  ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading its input is not our end
  // Google Benchmark is told that argv holds only the program's name, so it does not see the
  // harness's own options. It takes the count by pointer, hence the variable.
  int no_arguments = 1;
  benchmark::Initialize(&no_arguments, argv);
  // This has to come before flight_rows, which runs the bare loop through Google Benchmark by its
  // registered name. With nothing registered its timing would come back as 0.
  register_bare_flight();

  std::vector<Row> rows;
  // An exception from any group of rows, such as a child that cannot be started, skips the
  // printing below, so the rows already measured are lost too.
  try {
    if (options.wants("flight")) rows = flight_rows(options);
    // Declared outside the condition because the terminal rows and the inserts below use it even
    // when the whole runs are left out; its row lists are then empty.
    WholeRunResults whole;
    if (options.wants("whole")) whole = whole_run_rows(options);
    // With --only=terminal the whole runs are skipped, so the size of gielda's output is taken
    // from one headless run here. If that run fails, the size keeps its initial value.
    if (options.only == "terminal" && std::filesystem::exists(options.bin + "/gielda")) {
      const auto gielda = worked_example("gielda");
      const WholeRun w = run_whole(options.bin + "/gielda", gielda.input, gielda.env);
      if (w.status == 0) whole.gielda_transcript = w.output_bytes;
    }
    // Measured after the whole runs, whose transcript size it needs, but kept apart so that the
    // table can show times, then terminal, then memory.
    std::vector<Row> terminal;
    if (options.wants("terminal")) terminal = terminal_rows(options, whole.gielda_transcript);
    rows.insert(rows.end(), whole.times.begin(), whole.times.end());
    rows.insert(rows.end(), terminal.begin(), terminal.end());
    rows.insert(rows.end(), whole.memory.begin(), whole.memory.end());
    if (options.wants("trig")) {
      const std::vector<Row> trig = trig_rows(options);
      rows.insert(rows.end(), trig.begin(), trig.end());
    }
    if (options.wants("idle")) {
      const std::vector<Row> idle = robustness_rows(options);
      rows.insert(rows.end(), idle.begin(), idle.end());
    }
    if (options.wants("browser")) {
      const std::vector<Row> browser = browser_rows(options);
      rows.insert(rows.end(), browser.begin(), browser.end());
    }
    if (options.wants("snapshots")) {
      const std::vector<Row> snapshots = snapshot_rows(options);
      rows.insert(rows.end(), snapshots.begin(), snapshots.end());
    }
  } catch (const std::exception& e) {
    std::cerr << "bench: " << e.what() << "\n";
    return 1;
  }
  benchmark::Shutdown();

  // The heading and the table go to standard output while progress lines go to standard error, so
  // redirecting standard output keeps just the results.
  std::cout << "symulacje benchmarks, " << machine_line() << "\n\n";
  print_table(rows);
  // A missed goal is a finding shown in the table, not a failure of the run.
  return 0;
}
