#include <gtest/gtest.h>

#include <string>

#include "colours.hpp"
#include "screen_renderer.hpp"
#include "terminal_emulator.hpp"
#include "terminal_frame.hpp"
#include "text_screen.hpp"

namespace symulacje {
namespace {

using testing::TinyTerminal;

void direct(TextScreen& s, std::string_view text) {
  for (char c : text) s.put_direct(static_cast<std::uint8_t>(c));
}

// A screen with something of everything: Polish letters and box drawing in
// code page 852, all 16 foregrounds, the 8 backgrounds, blink, the last cell.
TextScreen busy_screen() {
  TextScreen s;
  direct(s, "Wprowad\xAB nazw\xA9 \xA5\x9D\xA2 \xC9\xCD\xBB\r\n");
  for (int c = 0; c < 16; ++c) {
    s.set_attribute(static_cast<std::uint8_t>(c | ((15 - c) & 7) << 4));
    direct(s, "x");
  }
  s.set_attribute(0x8E);
  direct(s, "\r\nblink");
  s.go_to(10, 12);
  return s;
}

// The busy screen with the bottom-right cell written too, which the text
// screen itself cannot do without scrolling.
TerminalFrame busy_frame() {
  TerminalFrame frame = text_frame(busy_screen());
  frame.at(79, 24) = TerminalCell{U'Z', 15, 1, false};
  return frame;
}

TEST(TerminalColours, CgaNumbersBecomeTheTerminalsNumbers) {
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(ansi_number(c), ansi[c]) << "colour " << c;
}

TEST(TerminalColours, NearestOfThe256PaletteAvoidsTheThemedSixteen) {
  // Worked out by hand from the 6x6x6 cube (0, 95, 135, 175, 215, 255) and
  // the grey ramp (8 + 10 i): 170 is nearest 175, 85 nearest 95, and the
  // greys land on the ramp.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(nearest_256(kPalette[static_cast<std::size_t>(c)]), expected[c]) << c;
}

TEST(TerminalColours, RenditionInEachMode) {
  struct Case {
    int fg, bg;
    bool blink;
    ColourMode mode;
    const char* bytes;
  };
  const Case cases[] = {
      {6, 0, false, ColourMode::Direct, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {14, 1, true, ColourMode::Direct, "\x1b[0;38;2;255;255;85;48;2;0;0;170;5m"},
      {6, 0, false, ColourMode::Palette256, "\x1b[0;38;5;130;48;5;16m"},
      {6, 1, false, ColourMode::Basic16, "\x1b[0;33;44m"},
      {12, 4, true, ColourMode::Basic16, "\x1b[0;91;41;5m"},
      {9, 15, false, ColourMode::Basic16, "\x1b[0;94;107m"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_rendition(out, c.fg, c.bg, c.blink, c.mode);
    EXPECT_EQ(out, c.bytes) << c.fg << " on " << c.bg;
  }
}

TEST(TerminalColours, ModeFollowsTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    ColourMode mode;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", ColourMode::Direct}, {"24bit", "linux", ColourMode::Direct},
      {nullptr, "xterm-256color", ColourMode::Palette256}, {nullptr, "tmux-256color", ColourMode::Palette256},
      {nullptr, "xterm", ColourMode::Palette256},          {nullptr, nullptr, ColourMode::Palette256},
      {"yes", "screen", ColourMode::Palette256},           {nullptr, "linux", ColourMode::Basic16},
      {nullptr, "vt100", ColourMode::Basic16},             {nullptr, "dumb", ColourMode::Basic16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colour_mode_for(c.colorterm, c.term), c.mode)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
}

TEST(TerminalRenderer, FirstFrameDrawsTheWholeScreenInEveryColourMode) {
  const TerminalFrame frame = busy_frame();
  EXPECT_EQ(frame.at(7, 0).glyph, U'\u017A');  // code page 852 0xAB
  EXPECT_EQ(frame.at(19, 0).glyph, U'\u2554');
  for (ColourMode mode : {ColourMode::Direct, ColourMode::Palette256, ColourMode::Basic16}) {
    ScreenRenderer renderer(mode);
    TinyTerminal terminal(mode);
    terminal.feed(renderer.render(frame));
    EXPECT_EQ(terminal.screen().cells, frame.cells) << static_cast<int>(mode);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_column(), 9);
    EXPECT_EQ(terminal.cursor_row(), 11);
  }
}

TEST(TerminalRenderer, LaterFramesSendOnlyWhatChanged) {
  TextScreen screen = busy_screen();
  ScreenRenderer renderer(ColourMode::Direct);
  TinyTerminal terminal(ColourMode::Direct);
  const std::string first = renderer.render(text_frame(screen));
  terminal.feed(first);

  EXPECT_EQ(renderer.render(text_frame(screen)), "") << "nothing changed, nothing sent";

  screen.go_to(40, 20);
  screen.set_attribute(0x06);
  direct(screen, "ab");
  const std::string update = renderer.render(text_frame(screen));
  terminal.feed(update);
  EXPECT_EQ(terminal.screen().cells, text_frame(screen).cells);
  EXPECT_EQ(terminal.cursor_column(), 41);
  // One move, one colour change, two characters, the cursor: nothing else.
  EXPECT_EQ(update,
            "\x1b[?2026h\x1b[?25l\x1b[20;40H\x1b[0;38;2;170;85;0;48;2;0;0;0mab\x1b[20;42H\x1b[?25h\x1b[?2026l");

  // Only the cursor moved.
  screen.go_to(1, 1);
  EXPECT_EQ(renderer.render(text_frame(screen)), "\x1b[?2026h\x1b[1;1H\x1b[?25h\x1b[?2026l");

  // After invalidate, everything again, from a cleared screen.
  renderer.invalidate();
  TinyTerminal fresh(ColourMode::Direct);
  const std::string again = renderer.render(text_frame(screen));
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  fresh.feed(again);
  EXPECT_EQ(fresh.screen().cells, text_frame(screen).cells);
}

TEST(TerminalRenderer, HiddenCursorStaysHidden) {
  TerminalFrame frame = text_frame(TextScreen{});
  frame.cursor_visible = false;
  ScreenRenderer renderer(ColourMode::Palette256);
  TinyTerminal terminal(ColourMode::Palette256);
  terminal.feed(renderer.render(frame));
  EXPECT_FALSE(terminal.cursor_visible());
  frame.at(3, 3).glyph = U'q';
  const std::string update = renderer.render(frame);
  terminal.feed(update);
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_EQ(update.find("?25h"), std::string::npos);
}

TEST(TerminalRenderer, FinalScreenKeepsTheRowsInUseWithTheirColours) {
  TextScreen s;
  direct(s, "Ab   ");
  s.go_to(1, 3);
  s.set_attribute(0x06);
  direct(s, "Niestety");
  s.set_attribute(0x17);
  s.go_to(1, 5);
  direct(s, "  ");  // blanks on blue still show
  s.go_to(1, 4);
  EXPECT_EQ(final_screen(text_frame(s), ColourMode::Basic16),
            "\x1b[0;37;40mAb\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0;33;40mNiestety\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0;37;44m  \x1b[0m\r\n");
  // The cursor row counts as in use even when blank.
  TextScreen cursor_only;
  cursor_only.go_to(1, 2);
  EXPECT_EQ(final_screen(text_frame(cursor_only), ColourMode::Basic16), "\x1b[0m\r\n\x1b[0m\r\n");
}

}  // namespace
}  // namespace symulacje
