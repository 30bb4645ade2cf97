/*
 * Times the same harmonogram run with its syncs real and with them turned into no-ops by a
 * preloaded library, and reports the ratio of the two medians. The comparison is made twice, on
 * tmpfs and on the build's disk, each in a directory named after this process and removed after
 * the runs.
 */
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/rows.hpp"

namespace symulacje::bench {
namespace {

namespace fs = std::filesystem;

constexpr long kTmpfsMagic = 0x01021994;

// A directory for snapshots on tmpfs (/dev/shm, where it is one); empty
// when there is none.
fs::path tmpfs_directory() {
  struct statfs about {};
  // Being able to read /dev/shm is not enough: a different file system mounted there also gives
  // the empty path, which snapshot_row turns into an unavailable row.
  if (::statfs("/dev/shm", &about) != 0 || about.f_type != kTmpfsMagic) return {};
  return fs::path("/dev/shm") / ("symulacje-bench-" + std::to_string(::getpid()));
}

Row snapshot_row(const Options& o, const std::string& where, const fs::path& directory) {
  const std::string name = "9. durable snapshots, " + where;
  const std::string goal = "(none yet)";
  if (directory.empty()) return unavailable(name, goal, "no tmpfs at /dev/shm");
  const std::string program = o.bin + "/harmonogram";
  if (!fs::exists(program)) return unavailable(name, goal, "harmonogram not built");
  // Chosen by position, so reordering the worked examples would feed harmonogram another program's
  // input.
  const Example chart = worked_examples()[3];
  const Environment snapshots = {{"SYMULACJE_SNAPSHOTS", directory.string()}};
  const Environment unsynced = with(snapshots, {{"LD_PRELOAD", BENCH_NO_SYNC}});
  std::vector<double> durable, before;
  // Interleaved, the first of each untimed, so that both see the same machine.
  for (int run = 0; run <= o.runs; ++run) {
    const WholeRun d = run_whole(program, chart.input, snapshots);
    const WholeRun b = run_whole(program, chart.input, unsynced);
    // Either run failing ends the row, since a ratio needs both halves of each pair.
    if (d.status != 0 || b.status != 0) {
      fs::remove_all(directory);
      return Row{name, "failed", goal, "", one_line(d.status != 0 ? d.err : b.err)};
    }
    // The loop makes o.runs + 1 pairs: with 10 runs, 11 are made and 10 are timed.
    if (run == 0) continue;
    durable.push_back(d.seconds);
    before.push_back(b.seconds);
  }
  fs::remove_all(directory);
  // Above 1 means that syncing costs time: 30 ms against 20 ms gives 1.50.
  const double ratio = median(durable) / median(before);
  return {name, fixed(ratio, 2), goal, "",
          "harmonogram's chart with its 5 snapshot files: median " + fixed(median(durable) * 1e3, 2) +
              " ms synced vs " + fixed(median(before) * 1e3, 2) + " ms unsynced (before), " +
              std::to_string(durable.size()) + " runs each"};
}

}  // namespace

std::vector<Row> snapshot_rows(const Options& o) {
  progress("durable snapshots: " + std::to_string(o.runs) + " runs each, synced and not, on tmpfs and on disk");
  // The disk the build is on: this machine's own.
  const fs::path disk = fs::path(BENCH_BUILD_DIR) / ("snapshots-" + std::to_string(::getpid()));
  return {snapshot_row(o, "tmpfs", tmpfs_directory()), snapshot_row(o, "disk", disk)};
}

}  // namespace symulacje::bench
