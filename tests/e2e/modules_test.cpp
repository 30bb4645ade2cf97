// A module of ours that cannot be loaded costs no exactness where it can be
// kept, and is said once after the run. (The picture modules in a terminal
// and the window module are tried in terminal_tmux_test and
// display_lost_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using symulacje::testing::ProgramsWithout;
using symulacje::testing::run_program;

TEST(Modules, WithoutThePngModuleGraphicsSnapshotsAreWrittenUncompressedAndItIsSaidOnce) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the modules are looked for beside the program");
  const ProgramsWithout programs("libsymulacje_png.so", {"harmonogram"});
  const std::string input = "2\n4\n30\n50\n40\n50\n\n";
  const auto with = run_program("harmonogram", input);
  const auto without = run_program(programs / "harmonogram", input);
  EXPECT_EQ(without.exit_code, 0) << without.err;
  ASSERT_EQ(without.snapshot_files(), with.snapshot_files());
  int graphics = 0;
  for (int n = 1; n <= with.snapshot_count(); ++n) {
    if (!with.is_graphics(n)) continue;
    ++graphics;
    const auto picture = without.image(n);
    EXPECT_EQ(picture.pixels, with.image(n).pixels) << "snapshot " << n;
    EXPECT_EQ(picture.palette, with.image(n).palette) << "snapshot " << n;
  }
  EXPECT_EQ(graphics, 1);
  EXPECT_NE(without.err.find("cannot load the PNG module"), std::string::npos) << without.err;
  EXPECT_NE(without.err.find("graphics snapshots were written uncompressed"), std::string::npos) << without.err;
  EXPECT_EQ(std::count(without.err.begin(), without.err.end(), '\n'), 1) << without.err;
}

}  // namespace
