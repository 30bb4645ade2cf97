#include <gtest/gtest.h>

#include <string>

#include "core/text_screen.hpp"
#include "devices/sinks/terminal/colours.hpp"
#include "devices/sinks/terminal/screen_renderer.hpp"
#include "devices/sinks/terminal/terminal_frame.hpp"
#include "unit/terminal_emulator.hpp"

namespace symulacje {
namespace {

using testing::looks;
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
      // The Linux console: bright foregrounds, but only dark backgrounds.
      {9, 15, false, ColourMode::Console8, "\x1b[0;94;47m"},
      {14, 8, true, ColourMode::Console8, "\x1b[0;93;40;5m"},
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
  // clang-format off
  const Case cases[] = {
      {"truecolor", "xterm-256color", ColourMode::Direct}, {"24bit", "linux", ColourMode::Direct},
      {nullptr, "xterm-256color", ColourMode::Palette256}, {nullptr, "tmux-256color", ColourMode::Palette256},
      {nullptr, "xterm", ColourMode::Palette256},          {nullptr, nullptr, ColourMode::Palette256},
      {"yes", "screen", ColourMode::Palette256},           {nullptr, "linux", ColourMode::Console8},
      {nullptr, "vt100", ColourMode::Basic16},             {nullptr, "dumb", ColourMode::Basic16},
      {nullptr, "linux-16color", ColourMode::Console8},
  };
  // clang-format on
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
    EXPECT_EQ(looks(terminal.screen()), looks(frame)) << static_cast<int>(mode);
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
  EXPECT_EQ(looks(terminal.screen()), looks(text_frame(screen)));
  EXPECT_EQ(terminal.cursor_column(), 41);
  // One move, the colours (reset first, as the last cell written blinked),
  // two characters, which leave the cursor where it is to stand: nothing
  // else, and no brackets around a change within one row.
  EXPECT_EQ(update, "\x1b[20;40H\x1b[0;38;2;170;85;0;48;2;0;0;0mab");

  // Only the cursor moved.
  screen.go_to(1, 1);
  EXPECT_EQ(renderer.render(text_frame(screen)), "\x1b[H");

  // After invalidate, everything again, from an erased screen.
  renderer.invalidate();
  TinyTerminal fresh(ColourMode::Direct);
  const std::string again = renderer.render(text_frame(screen));
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  fresh.feed(again);
  EXPECT_EQ(looks(fresh.screen()), looks(text_frame(screen)));
  EXPECT_TRUE(fresh.cursor_visible());
}

TEST(TerminalRenderer, BlankScreenIsErasedInItsBackgroundWithoutWritingACell) {
  struct Case {
    std::uint8_t attribute;
    const char* bytes;
  };
  // Light grey on black, and a screen cleared in blue; the cursor already
  // stands at the top left after the erase.
  const Case cases[] = {
      {0x07, "\x1b[?2026h\x1b[?25l\x1b[0;38;5;248;48;5;16m\x1b[H\x1b[2J\x1b[?25h\x1b[?2026l"},
      {0x1E, "\x1b[?2026h\x1b[?25l\x1b[0;38;5;248;48;5;19m\x1b[H\x1b[2J\x1b[?25h\x1b[?2026l"},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.set_attribute(c.attribute);
    screen.clear_window();
    ScreenRenderer renderer(ColourMode::Palette256);
    TinyTerminal terminal(ColourMode::Palette256);
    const std::string bytes = renderer.render(text_frame(screen));
    terminal.feed(bytes);
    EXPECT_EQ(looks(terminal.screen()), looks(text_frame(screen))) << int{c.attribute};
    EXPECT_EQ(bytes, c.bytes) << int{c.attribute};
  }
}

TEST(TerminalRenderer, TypedKeysCostTheirCharactersAndShortGapsAreWrittenNotJumped) {
  TextScreen screen;
  screen.set_attribute(0x06);
  direct(screen, "Podaj: ");
  ScreenRenderer renderer(ColourMode::Palette256);
  TinyTerminal terminal(ColourMode::Palette256);
  terminal.feed(renderer.render(text_frame(screen)));

  // An echoed key is the key itself: colours and cursor are where they were.
  direct(screen, "7");
  std::string bytes = renderer.render(text_frame(screen));
  EXPECT_EQ(bytes, "7");
  terminal.feed(bytes);
  // Backspace: back one, a blank, back one.
  direct(screen, "\b \b");
  bytes = renderer.render(text_frame(screen));
  EXPECT_EQ(bytes, "\x1b[D \x1b[D");
  terminal.feed(bytes);
  EXPECT_EQ(looks(terminal.screen()), looks(text_frame(screen)));
  EXPECT_EQ(terminal.cursor_column(), 7);

  // Two changes a cell apart: back to the first, then the unchanged cell
  // between them written again, and the three cells up to the cursor too,
  // as they are shorter than moves. The colours are still the ones set.
  screen.go_to(2, 1);
  direct(screen, "O");
  screen.go_to(4, 1);
  direct(screen, "A");
  screen.go_to(8, 1);
  bytes = renderer.render(text_frame(screen));
  EXPECT_EQ(bytes, "\x1b[6DOdAj: ");
  terminal.feed(bytes);
  EXPECT_EQ(looks(terminal.screen()), looks(text_frame(screen)));
  EXPECT_EQ(terminal.cursor_column(), 7);
  EXPECT_TRUE(terminal.cursor_visible());
}

TEST(TerminalRenderer, ScrolledTextIsMovedByTheTerminalNotSentAgain) {
  TextScreen screen;
  auto print = [&](const std::string& text) {
    for (char c : text) screen.put_standard(static_cast<std::uint8_t>(c));
  };
  for (int i = 0; i < 24; ++i) print("Wiersz " + std::to_string(i) + "\n");
  ScreenRenderer renderer(ColourMode::Palette256);
  TinyTerminal terminal(ColourMode::Palette256);
  terminal.feed(renderer.render(text_frame(screen)));
  // The last row filled and one more line: everything moves up a row.
  print("ostatni\nnowy");
  const std::string bytes = renderer.render(text_frame(screen));
  terminal.feed(bytes);
  EXPECT_EQ(looks(terminal.screen()), looks(text_frame(screen)));
  // The scroll within the 80x25 area, then only the two new rows.
  EXPECT_EQ(bytes, "\x1b[?2026h\x1b[?25l\x1b[1;25r\x1b[S\x1b[r\x1b[24Hostatni\x1b[25Hnowy\x1b[?25h\x1b[?2026l");
  EXPECT_EQ(terminal.cursor_column(), 4);
  EXPECT_EQ(terminal.cursor_row(), 24);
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
  // Every row whole, blanks in their colours too, so that a light theme
  // shows no stripes.
  auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  const std::string grey = "\x1b[37;40m", end = "\x1b[0m\r\n";
  EXPECT_EQ(final_screen(text_frame(s), ColourMode::Basic16),
            grey + "Ab" + blanks(78) + end +                                 //
                grey + blanks(80) + end +                                    //
                "\x1b[33;40mNiestety" + blanks(72) + end +                   //
                grey + blanks(80) + end +                                    //
                "\x1b[37;44m" + blanks(2) + "\x1b[40m" + blanks(78) + end);  //
  // The cursor row counts as in use even when blank.
  TextScreen cursor_only;
  cursor_only.go_to(1, 2);
  EXPECT_EQ(final_screen(text_frame(cursor_only), ColourMode::Basic16),
            grey + blanks(80) + end + grey + blanks(80) + end);
}

TEST(TerminalRenderer, BeyondTheFrameTheTerminalKeepsItsDefaultColours) {
  // A terminal larger than anything drawn in it: the text screen, text
  // that scrolls, a larger picture frame and the text screen again each
  // paint their own area and leave the rest in the terminal's colours.
  constexpr int kWide = 170, kTall = 55;
  ScreenRenderer renderer(ColourMode::Direct);
  renderer.set_terminal_size(kWide, kTall);
  TinyTerminal terminal(ColourMode::Direct, kWide, kTall);
  TextScreen screen = busy_screen();
  auto show = [&](const TerminalFrame& frame) {
    terminal.feed(renderer.render(frame));
    EXPECT_EQ(looks(terminal.area(frame.columns, frame.rows)), looks(frame));
    EXPECT_TRUE(terminal.default_outside(frame.columns, frame.rows));
  };
  show(text_frame(screen));
  screen.go_to(1, 25);
  for (char c : std::string("\nscrolled\nonce more")) screen.put_standard(static_cast<std::uint8_t>(c));
  show(text_frame(screen));

  TerminalFrame picture(160, 50);
  for (int row = 0; row < picture.rows; ++row)
    for (int column = 0; column < picture.columns; ++column)
      picture.at(column, row) =
          TerminalCell{U'\u2580', static_cast<std::uint8_t>(column % 16), static_cast<std::uint8_t>(row % 16), false};
  show(picture);
  show(text_frame(screen));
}

}  // namespace
}  // namespace symulacje
