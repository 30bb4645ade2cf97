// The symulacje menu in a window (SYMULACJE_DEVICE=window, as the desktop
// entry starts it) on a real X server: the chosen program opens a window of
// its own while the menu's is hidden, and the menu's comes back after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/x_session.hpp"

namespace {

using namespace std::chrono_literals;
using symulacje::testing::BackgroundProgram;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;
using symulacje::testing::XServer;

// "IsViewable" or "IsUnMapped", as xwininfo says.
std::string map_state(const XServer& x, const std::string& window) {
  const auto info = x.run({"xwininfo", "-id", window});
  if (!info) return "";
  const auto at = info->find("Map State: ");
  return at == std::string::npos ? "" : info->substr(at + 11, info->find('\n', at) - at - 11);
}

bool eventually_state(const XServer& x, const std::string& window, const std::string& state) {
  for (int i = 0; i < 200; ++i) {
    if (map_state(x, window) == state) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(MenuWindow, TheProgramHasAWindowOfItsOwnWhileTheMenusIsHidden) {
  SYMULACJE_SKIP_WITHOUT_X();
  XServer x;
  BackgroundProgram menu("symulacje", x);
  const auto id = x.find_window("symulacje");
  ASSERT_TRUE(id) << "no menu window\n" << menu.result().err;
  ASSERT_TRUE(menu.wait_for_snapshot(1));
  x.press(*id, {"7"});

  const auto program = x.find_window("stopnie");
  ASSERT_TRUE(program) << "no window for stopnie\n" << menu.result().err;
  EXPECT_TRUE(eventually_state(x, *id, "IsUnMapped")) << map_state(x, *id);
  x.press(*program, {"5", "Return", "Return"});

  // Back in the menu: its window shows again and it waits for a key.
  ASSERT_TRUE(menu.wait_for_snapshot(2));
  EXPECT_TRUE(eventually_state(x, *id, "IsViewable")) << map_state(x, *id);
  x.press(*id, {"Escape"});
  ASSERT_EQ(menu.wait(), 0) << menu.result().err;

  // The snapshots are the menu's alone (two key waits and the exit): the
  // program was not handed the menu's directory.
  const RunResult r = menu.result();
  EXPECT_EQ(r.snapshot_count(), 3);
  EXPECT_EQ(trimmed(r.rows(2)[0]), "                                S Y M U L A C J E");
}

// The desktop entry's StartupWMClass.
std::string startup_wm_class() {
  std::ifstream entry(SYMULACJE_DESKTOP_ENTRY);
  for (std::string line; std::getline(entry, line);)
    if (line.starts_with("StartupWMClass=")) return line.substr(15);
  return "";
}

// A dock ties every window, the menu's and its programs', to the desktop
// entry, and shows its icon.
TEST(MenuWindow, EveryWindowIsOfTheDesktopEntrysClassWithItsIcon) {
  SYMULACJE_SKIP_WITHOUT_X();
  const std::string wm_class = startup_wm_class();
  ASSERT_EQ(wm_class, "symulacje");
  XServer x;
  BackgroundProgram menu("symulacje", x);
  const auto id = x.find_window("symulacje");
  ASSERT_TRUE(id) << "no menu window\n" << menu.result().err;
  ASSERT_TRUE(menu.wait_for_snapshot(1));
  x.press(*id, {"7"});
  const auto program = x.find_window("stopnie");
  ASSERT_TRUE(program) << "no window for stopnie\n" << menu.result().err;
  for (const std::string& window : {*id, *program}) {
    EXPECT_EQ(x.property(window, "WM_CLASS"), "WM_CLASS(STRING) = \"" + wm_class + "\", \"" + wm_class + "\"\n")
        << window;
    // xprop draws an icon it finds.
    const std::string icon = x.property(window, "_NET_WM_ICON");
    EXPECT_TRUE(icon.starts_with("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):"))
        << window << ": " << icon.substr(0, 200);
  }
  x.press(*program, {"5", "Return", "Return"});
  ASSERT_TRUE(menu.wait_for_snapshot(2));
  x.press(*id, {"q"});
  ASSERT_EQ(menu.wait(), 0) << menu.result().err;
}

// The keys of the terminal the menu's window was started from are keys of
// the menu too, arrows in their escape sequences among them.
TEST(MenuWindow, AnArrowTypedInTheStartingTerminalMovesTheChoice) {
  SYMULACJE_SKIP_WITHOUT_X();
  XServer x;
  BackgroundProgram menu("symulacje", x, {}, true);
  const auto id = x.find_window("symulacje");
  ASSERT_TRUE(id) << "no menu window\n" << menu.result().err;
  ASSERT_TRUE(menu.wait_for_snapshot(1));
  const std::string down = "\x1b[B";
  ASSERT_EQ(::write(menu.terminal(), down.data(), down.size()), static_cast<ssize_t>(down.size()));
  // An extended key is read as two codes: a key wait each.
  ASSERT_TRUE(menu.wait_for_snapshot(3)) << "the menu ended";
  x.press(*id, {"Escape"});
  ASSERT_EQ(menu.wait(), 0) << menu.result().err;
  // The second program's line is the chosen one now.
  const RunResult r = menu.result();
  EXPECT_EQ(r.snapshot_count(), 4);
  EXPECT_EQ(r.attributes(1)[6][4], 0x30);
  EXPECT_EQ(r.attributes(3)[7][4], 0x30);
  EXPECT_NE(r.attributes(3)[6][4], 0x30);
}

}  // namespace
