// The window device on a real X server (Xvfb): what the windows show,
// captured with ImageMagick, keys typed with xdotool, a closed window.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/cp852.hpp"
#include "core/framebuffer.hpp"
#include "core/screen.hpp"
#include "devices/window_device.hpp"
#include "support/x_session.hpp"

namespace {

using namespace std::chrono_literals;
using symulacje::testing::BackgroundProgram;
using symulacje::testing::ChildProcess;
using symulacje::testing::Command;
using symulacje::testing::Image;
using symulacje::testing::palette_rgb;
using symulacje::testing::RgbImage;
using symulacje::testing::RunResult;
using symulacje::testing::TerminalSize;
using symulacje::testing::trimmed;
using symulacje::testing::XServer;

class ProgramWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SYMULACJE_SKIP_UNDER_LAUNCHER("this test shows the program in a window on an X server here");
    SYMULACJE_SKIP_WITHOUT_X();
  }
};
using WindowGraphics = ProgramWindow;
using WindowKeys = ProgramWindow;
using WindowText = ProgramWindow;

// Where a picture of the given size sits in a window of the given size:
// the largest whole scale that fits, centred.
struct Placement {
  int scale, x, y;
};

Placement placement(int window_width, int window_height, int width, int height) {
  int scale = std::min(window_width / width, window_height / height);
  if (scale < 1) scale = 1;
  return {scale, (window_width - width * scale) / 2, (window_height - height * scale) / 2};
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// Every framebuffer pixel is a scale x scale square of its exact colour, and
// the rest of the window is black. Returns the first difference, if any.
std::string difference(const RgbImage& window, const Image& picture, const Placement& p) {
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int px = (x - p.x) / p.scale, py = (y - p.y) / p.scale;
      const bool inside = x >= p.x && y >= p.y && px < picture.width && py < picture.height;
      const std::uint32_t expected = inside ? palette_rgb(picture.at(px, py)) : 0;
      if (window.at(x, y) != expected) {
        char text[128];
        std::snprintf(text, sizeof text, "window pixel (%d, %d) is %06X, not %06X", x, y, window.at(x, y), expected);
        return text;
      }
    }
  }
  return "";
}

// The characters of a text snapshot, one code point a cell.
std::vector<std::u32string> characters(const RunResult& r, int n) {
  std::vector<std::u32string> rows;
  for (const std::string& row : r.rows(n)) {
    std::u32string cells;
    for (std::string_view rest = row; !rest.empty();) {
      const auto step = symulacje::decode_utf8(rest);
      cells += step.code_point;
      rest.remove_prefix(std::max<std::size_t>(1, step.used));
    }
    rows.push_back(cells);
  }
  return rows;
}

// Each cell of the given rows shows only its attribute's two colours, and a
// character other than a blank shows some of its foreground; a blank shows
// none, but for the rows of the blinking underline cursor.
std::string cells_differ(const RgbImage& window, const RunResult& r, int n, int first_row, int last_row) {
  const auto text = characters(r, n);
  const auto attrs = r.attributes(n);
  const Placement p = placement(window.width, window.height, 640, 400);
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 0; column < 80; ++column) {
      const std::uint8_t a = attrs[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const std::uint32_t fg = palette_rgb(a & 15), bg = palette_rgb((a >> 4) & 7);
      const bool blank = text[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == U' ';
      int foreground = 0, off_cursor = 0;
      for (int y = 0; y < 16 * p.scale; ++y) {
        for (int x = 0; x < 8 * p.scale; ++x) {
          const std::uint32_t c = window.at(p.x + (column * 8) * p.scale + x, p.y + (row * 16) * p.scale + y);
          if (c == fg) {
            ++foreground;
            if (y / p.scale < 13 || y / p.scale > 14) ++off_cursor;
          } else if (c != bg) {
            return "cell " + std::to_string(column) + "," + std::to_string(row) + " has a third colour";
          }
        }
      }
      if (fg == bg) continue;
      if (blank && off_cursor > 0)
        return "blank cell " + std::to_string(column) + "," + std::to_string(row) + " shows ink";
      if (!blank && foreground == 0)
        return "cell " + std::to_string(column) + "," + std::to_string(row) + " shows no character";
    }
  }
  return "";
}

std::vector<std::string> answer_keys(const std::vector<std::string>& answers) {
  std::vector<std::string> keys;
  for (const std::string& a : answers) {
    for (char c : a) keys.push_back(std::string(1, c));
    keys.push_back("Return");
  }
  return keys;
}

TEST_F(WindowGraphics, EveryColourExactAndCrispAtEveryWholeScale) {
  XServer x;
  BackgroundProgram probe("window_probe", x, {{"WINDOW_PROBE", "colours"}});
  const auto id = x.find_window("window_probe");
  ASSERT_TRUE(id) << "no window";
  ASSERT_TRUE(probe.wait_for_snapshot(2));
  const RunResult r = probe.result();
  ASSERT_TRUE(r.is_graphics(2));
  const Image picture = r.image(2);

  // A 640x480 window on a 1280x1024 screen: scale 1.
  const auto start = x.geometry(*id);
  EXPECT_EQ(start.width, 640);
  EXPECT_EQ(start.height, 480);
  std::string why;
  EXPECT_TRUE(eventually([&] { return (why = difference(x.capture(*id), picture, {1, 0, 0})).empty(); })) << why;

  // The bars in the sixteen colours of the old palette, exactly.
  const std::uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  struct Size {
    int width, height;
    Placement expected;
  };
  const Size sizes[] = {{1280, 960, {2, 0, 0}}, {1000, 700, {1, 180, 110}}, {1280, 1000, {2, 0, 20}}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    ASSERT_TRUE(x.resize(*id, s.width, s.height));
    EXPECT_TRUE(eventually([&] { return (why = difference(x.capture(*id), picture, s.expected)).empty(); })) << why;
    const RgbImage shot = x.capture(*id);
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(shot.at(s.expected.x + (40 * c + 20) * s.expected.scale, s.expected.y + 100 * s.expected.scale),
                palette[c])
          << "bar " << c;
  }
  // A window manager keeps the window from shrinking below 640x480.
  EXPECT_NE(x.property(*id, "WM_NORMAL_HINTS").find("minimum size: 640 by 480"), std::string::npos);

  // closegraph: the same window shows text mode again.
  x.press(*id, {"Return"});
  EXPECT_TRUE(eventually([&] {
    const RgbImage shot = x.capture(*id);
    const Placement p = placement(shot.width, shot.height, 640, 400);
    bool yellow = false;
    for (int y = 0; y < 16 * p.scale; ++y)
      for (int px = 0; px < 40 * p.scale; ++px) yellow |= shot.at(p.x + px, p.y + y) == 0xFFFF55;
    return yellow && shot.at(p.x, p.y) == 0x0000AA && shot.at(p.x + 40 * p.scale + 1, p.y) == 0;
  })) << "no yellow text on blue after closegraph";
  x.press(*id, {"Return"});
  EXPECT_EQ(probe.wait(), 0);
}

TEST_F(WindowGraphics, HarmonogramChartAndItsGreenTitleBox) {
  XServer x;
  BackgroundProgram harmonogram("harmonogram", x);
  const auto id = x.find_window("harmonogram");
  ASSERT_TRUE(id) << "no window";
  // The dialogue's first screen: the title box drawn, the first prompt shown.
  RgbImage dialogue;
  ASSERT_TRUE(eventually([&] {
    dialogue = x.capture(*id);
    bool green = false;
    for (int y = 40; y < 56; ++y)
      for (int px = 0; px < 640; ++px) green |= dialogue.at(px, y) == palette_rgb(2);
    return green;
  })) << "no title box";

  x.press(*id, answer_keys({"2", "4", "30", "50", "40", "50"}));
  ASSERT_TRUE(harmonogram.wait_for_snapshot(2));
  ASSERT_TRUE(x.resize(*id, 1280, 960));
  RunResult r = harmonogram.result();
  std::string why;
  EXPECT_TRUE(eventually([&] {
    r = harmonogram.result();
    return r.is_graphics(2) && (why = difference(x.capture(*id), r.image(2), {2, 0, 0})).empty();
  })) << why;

  // The bars' colours where the chart puts them, scaled twice.
  const RgbImage chart = x.capture(*id);
  struct Spot {
    int x, y, colour;
  };
  for (const Spot& s : {Spot{42, 376, 1}, Spot{89, 458, 1}, Spot{46, 290, 2}, Spot{130, 290, 3}, Spot{90, 375, 4},
                        Spot{120, 454, 4}, Spot{131, 330, 0}})
    for (int d : {0, 1})
      EXPECT_EQ(chart.at(2 * s.x + d, 2 * s.y + d), palette_rgb(s.colour)) << "(" << s.x << ", " << s.y << ")";

  // The title box, rows 0 to 6, in green as the text screen has it.
  EXPECT_EQ(r.attributes(1)[0][15] & 0x0F, 2);
  EXPECT_EQ(cells_differ(dialogue, r, 1, 0, 6), "");
  // The double line runs unbroken along the box's top edge.
  for (int column = 16; column < 54; ++column) {
    bool ink = false;
    for (int y = 0; y < 16; ++y) ink |= dialogue.at(column * 8 + 4, 40 + y) == palette_rgb(2);
    EXPECT_TRUE(ink) << "column " << column;
  }

  x.press(*id, {"Return"});
  EXPECT_EQ(harmonogram.wait(), 0);
}

TEST_F(WindowKeys, DigitsEnterFunctionAndCursorKeysAndPolishLetters) {
  XServer x;
  x.add_keys({"aogonek", "zabovedot"});
  BackgroundProgram probe("window_probe", x, {{"WINDOW_PROBE", "keys"}});
  const auto id = x.find_window("window_probe");
  ASSERT_TRUE(id) << "no window";
  ASSERT_TRUE(probe.wait_for_snapshot(1));
  // Linefeed (what xdotool types for "\n") is Enter too.
  x.press(*id, {"1", "2", "Return", "F1", "F10", "Up", "Delete", "KP_Enter", "Linefeed", "BackSpace", "Tab", "ctrl+a",
                "a", "aogonek", "zabovedot", "Escape"});
  ASSERT_EQ(probe.wait(), 0);
  const RunResult r = probe.result();
  EXPECT_EQ(trimmed(r.rows(r.last())[0]), "klawisze: 49 50 13 0 59 0 68 0 72 0 83 13 13 8 9 1 97 165 190 27");
}

// Started from a terminal, a window run also takes the terminal's keys,
// raw, and gives the terminal its modes back at the end.
TEST_F(WindowKeys, KeysTypedIntoTheStartingTerminalCountTooAndItIsRestored) {
  XServer x;
  const std::filesystem::path snapshots =
      std::filesystem::temp_directory_path() / ("symulacje-window-pty-" + std::to_string(::getpid()));
  std::filesystem::remove_all(snapshots);
  Command command;
  command.argv = {symulacje::testing::program_directory() / "window_probe"};
  command.terminal = TerminalSize{};
  command.environment = {{"DISPLAY", x.display()},
                         {"SYMULACJE_DEVICE", "window"},
                         {"SYMULACJE_SNAPSHOTS", snapshots.string()},
                         {"WINDOW_PROBE", "keys"}};
  ChildProcess probe(command);
  const int terminal = probe.input();
  termios before{};
  ASSERT_EQ(::tcgetattr(terminal, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  const auto id = x.find_window("window_probe");
  ASSERT_TRUE(id) << "no window";
  // Raw as soon as the run has started.
  EXPECT_TRUE(eventually([&] {
    termios now{};
    return ::tcgetattr(terminal, &now) == 0 && !(now.c_lflag & (ICANON | ECHO));
  }));
  // A digit, Backspace (DEL), a Polish letter, the Up arrow and F1 in
  // their escape sequences and Enter from the terminal, then Escape from
  // the window.
  const std::string typed = "7\x7f\xC5\xBC\x1b[A\x1bOP\r";
  ASSERT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(snapshots / "009.txt"); }));
  x.press(*id, {"Escape"});
  const auto status = probe.wait(20s);
  ASSERT_TRUE(status) << "the probe did not end";
  EXPECT_EQ(status->code, 0);
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  RunResult r;
  r.snapshots = snapshots;
  EXPECT_EQ(trimmed(r.rows(r.last())[0]), "klawisze: 55 8 190 0 72 0 59 13 27");
  std::filesystem::remove_all(snapshots);
}

TEST_F(WindowText, GieldaVerdictInBrownThenClosingTheWindowEndsTheRun) {
  XServer x;
  BackgroundProgram gielda("gielda", x);
  const auto id = x.find_window("gielda");
  ASSERT_TRUE(id) << "no window";
  x.press(*id, answer_keys({"A", "100", "10", "B", "50", "20", "C", "20", "30", "10", "1"}));
  ASSERT_TRUE(gielda.wait_for_snapshot(1));
  std::string why;
  EXPECT_TRUE(eventually([&] { return (why = cells_differ(x.capture(*id), gielda.result(), 1, 0, 24)).empty(); }))
      << why;
  const RgbImage shot = x.capture(*id);
  bool brown = false;
  for (int y = 0; y < 16; ++y)
    for (int px = 0; px < 8; ++px) brown |= shot.at(px, 40 + 24 * 16 + y) == 0xAA5500;
  EXPECT_TRUE(brown) << "the verdict's first letter is not brown";
  EXPECT_EQ(gielda.result().attributes(1)[24][0], 0x06);

  x.close(*id);
  ASSERT_EQ(gielda.wait(), 130);
  // The exit handlers ran: the last snapshot was taken.
  EXPECT_EQ(gielda.result().snapshot_count(), 2);
}

TEST_F(WindowText, BlinkingCellsAndTheCursorBlink) {
  XServer x;
  BackgroundProgram probe("window_probe", x, {{"WINDOW_PROBE", "blink"}});
  const auto id = x.find_window("window_probe");
  ASSERT_TRUE(id) << "no window";
  ASSERT_TRUE(probe.wait_for_snapshot(1));
  // Row 0: "MIGA" yellow and blinking, " stale" light green, then the cursor
  // on column 10, in the light grey of the untouched cell under it.
  const auto steady_text = [&](const RgbImage& shot) {
    for (int y = 40; y < 56; ++y)
      for (int px = 32; px < 80; ++px)
        if (shot.at(px, y) == 0x55FF55) return true;
    return false;
  };
  ASSERT_TRUE(eventually([&] { return steady_text(x.capture(*id)); }));
  bool blink_shown = false, blink_hidden = false, cursor_shown = false, cursor_hidden = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!(blink_shown && blink_hidden && cursor_shown && cursor_hidden) &&
         std::chrono::steady_clock::now() < deadline) {
    const RgbImage shot = x.capture(*id);
    bool yellow = false, underline = true;
    for (int y = 40; y < 56; ++y)
      for (int px = 0; px < 32; ++px) yellow |= shot.at(px, y) == 0xFFFF55;
    for (int px = 80; px < 88; ++px) underline &= shot.at(px, 40 + 13) == 0xAAAAAA && shot.at(px, 40 + 14) == 0xAAAAAA;
    EXPECT_TRUE(steady_text(shot)) << "the steady text disappeared";
    (yellow ? blink_shown : blink_hidden) = true;
    (underline ? cursor_shown : cursor_hidden) = true;
    std::this_thread::sleep_for(70ms);
  }
  EXPECT_TRUE(blink_shown && blink_hidden) << "the blinking text does not blink";
  EXPECT_TRUE(cursor_shown && cursor_hidden) << "the cursor does not blink";

  // Ctrl-C in the window ends the run as it does in a terminal.
  x.press(*id, {"ctrl+c"});
  EXPECT_EQ(probe.wait(), 130);
  EXPECT_EQ(probe.result().snapshot_count(), 2);
}

// The window a terminal run shows its graphics in, driven from this process.
TEST(ChartWindow, ShowsTheSurfaceTakesKeysAndTellsWhenClosed) {
  SYMULACJE_SKIP_WITHOUT_X();
  XServer x;
  // SDL connects to the display the environment names, as the settings do.
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("SDL_VIDEODRIVER");
  symulacje::Settings settings;
  settings.program = "wykres - test";
  settings.surroundings.display = x.display();
  auto screen = std::make_unique<symulacje::Screen>();
  symulacje::NoChartWindow refused;
  auto window = symulacje::open_chart_window(
      *screen, settings, [] { return nullptr; }, refused);
  ASSERT_NE(window, nullptr) << refused.why;
  screen->open_surface();
  for (int y = 0; y < 480; ++y)
    for (int px = 0; px < 640; ++px)
      screen->painter().put_pixel(static_cast<std::int16_t>(px), static_cast<std::int16_t>(y), (px / 40 + y / 30) % 16);
  screen->painter().put_pixel(639, 479, 14);
  const auto show = [&] {
    window->canvas().show(symulacje::Moment{symulacje::Moment::Why::Present, std::chrono::steady_clock::now(), false});
  };
  show();
  const std::uint8_t* pixels = screen->surface().data();
  Image picture{640, 480, std::vector<std::uint8_t>(pixels, pixels + 640 * 480)};

  const auto id = x.find_window("wykres - test");
  ASSERT_TRUE(id) << "no window";
  symulacje::InputEvents events;
  std::string differs;
  EXPECT_TRUE(eventually([&] {
    window->events().collect(events);
    return (differs = difference(x.capture(*id), picture, {1, 0, 0})).empty();
  })) << differs;

  // A change shows too.
  screen->painter().put_pixel(5, 5, 12);
  show();
  picture.pixels[5 * 640 + 5] = 12;
  EXPECT_TRUE(eventually([&] {
    window->events().collect(events);
    return (differs = difference(x.capture(*id), picture, {1, 0, 0})).empty();
  })) << differs;

  // Ctrl-C is the user's interrupt here, as in the terminal.
  x.press(*id, {"5", "F1", "Return", "Escape"});
  eventually([&] {
    window->events().collect(events);
    return events.key_count() >= 4;
  });
  std::vector<symulacje::Key> keys;
  while (events.has_keys()) keys.push_back(events.take_key());
  const std::vector<symulacje::Key> expected = {{'5', false}, {59, true}, {13, false}, {27, false}};
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(events.interrupted());
  x.press(*id, {"ctrl+c"});
  EXPECT_TRUE(eventually([&] {
    window->events().collect(events);
    return events.interrupted();
  }));

  symulacje::InputEvents closing;
  x.close(*id);
  EXPECT_TRUE(eventually([&] {
    window->events().collect(closing);
    return closing.interrupted();
  }));
}

}  // namespace
