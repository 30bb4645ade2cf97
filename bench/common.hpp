// What every part of the benchmark harness shares: the run's settings, the
// environment of the children, small statistics, the table's rows.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/child.hpp"

namespace symulacje::bench {

using namespace std::chrono_literals;

struct Options {
  std::string bin = SYMULACJE_BIN_DIR;
  // orbita built with our own extended real (SYMULACJE_SOFT_REAL), for the
  // flight row that compares it with the hardware's.
  std::string soft_real_bin = SYMULACJE_SOFT_REAL_BIN_DIR;
  // orbita built for aarch64, run under qemu-user.
  std::string aarch64_bin = SYMULACJE_AARCH64_BIN_DIR;
  std::string trivial = BENCH_TRIVIAL;
  std::string trivial_c = BENCH_TRIVIAL_C;
  int rounds = 5;    // flights of each kind
  int runs = 20;     // whole runs of each program
  std::string only;  // "flight", "whole", "terminal", "trig", "idle", "browser" or "snapshots": just those rows
  bool wants(const std::string& part) const { return only.empty() || only == part; }
};

// Changes to a child's environment: a value sets, nullopt removes.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Every child starts from the harness's environment without our own
// settings, so that only what a row sets counts.
Environment base_environment();
Environment with(Environment env, const Environment& more);

double seconds(Clock::duration d);
double median(std::vector<double> v);
std::string fixed(double v, int decimals);
// The first line of a message, for a table cell.
std::string one_line(std::string text);
// A line on standard error; the table alone goes to standard output.
void progress(const std::string& what);

// The message on a child's standard error, out of `messages`, that says a
// device is not in the build; nullopt when there is none.
std::optional<std::string> missing_device(const std::string& err, const std::vector<std::string>& messages);

struct Row {
  std::string measurement;
  std::string result;
  std::string goal;
  std::string verdict;  // "met", "MISSED", or empty when nothing was measured
  std::string detail;
};

Row unavailable(std::string measurement, std::string goal, const std::string& why);
void print_table(const std::vector<Row>& rows);
// The date and the machine the table was measured on.
std::string machine_line();

struct Example {
  std::string program;
  std::string input;
  Environment env;
};

// Each program's worked example, with a key for every key wait, in the
// build's order of the programs; one with no example has an empty input.
std::vector<Example> worked_examples();
// The worked example of one program.
Example worked_example(std::string_view program);

struct WholeRun {
  double seconds = 0;
  int status = 0;
  std::string err;
  std::size_t output_bytes = 0;
};

// One headless run with all its input at once: spawn to exit.
WholeRun run_whole(const std::string& path, const std::string& input, const Environment& env);

}  // namespace symulacje::bench
