// The text the page offers beside its picture: the text screen for copying,
// the surface's texts for a screen reader.
#include "devices/sinks/screen_text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/painter.hpp"

namespace symulacje {
namespace {

TEST(ScreenText, LinesWithoutTrailingBlanksAndNoBlankLinesAtTheEnd) {
  TextScreen screen;
  for (char c : std::string("Cena:  12  \n\n  \x88\xA5ka\n")) screen.put_standard(static_cast<std::uint8_t>(c));
  // A line written to its last column keeps all 80 characters.
  screen.go_to(1, 5);
  for (int i = 0; i < 80; ++i) screen.put_direct('x');
  EXPECT_EQ(screen_text(screen), "Cena:  12\n\n  łąka\n\n" + std::string(80, 'x') + "\n");
  EXPECT_EQ(screen_text(TextScreen()), "");
}

TEST(ScreenText, SurfaceTextsReadTopToBottomLeftToRightAndCoveredOnesAreGone) {
  auto surface = std::make_unique<Framebuffer>();
  Painter painter(*surface);
  painter.reset();
  // The two-processor chart's texts, drawn out of order as the chart draws them.
  painter.text(95, 380, "Z1");
  painter.text(45, 380, "Z2");
  painter.text(580, 440, "CZAS[s]");
  painter.text(55, 5, "PROCESOR");
  painter.text(5, 415, "P");
  painter.text(15, 415, "1");
  painter.text(200, 5, "czas zakonczenia wszystkich zadan =");
  painter.text(500, 5, " 90");
  painter.text(530, 5, "s");
  painter.text(300, 200, "gone");
  painter.set_fill_style(1, 4);
  painter.bar(290, 190, 340, 215);
  EXPECT_EQ(surface_text(*surface),
            "PROCESOR czas zakonczenia wszystkich zadan = 90 s\n"
            "Z2 Z1\n"
            "P1\n"
            "CZAS[s]\n");
  EXPECT_EQ(surface_text(Framebuffer()), "");
}

// The dialogue typed on the surface (orbita's) leaves the picture as it was
// for the page's log; what is drawn, and texts drawn with outtextxy, change it.
TEST(ScreenText, ConsoleTextOnTheSurfaceIsNoPartOfTheDrawing) {
  auto surface = std::make_unique<Framebuffer>();
  Painter painter(*surface);
  painter.reset();
  const std::uint64_t blank = drawing_signature(*surface);
  for (int column = 0; column < 6; ++column)
    painter.text_cell(column, 0, Cell{static_cast<std::uint8_t>("x= 320"[column]), 0x07});
  painter.text_cell(0, 1, Cell{'v', 0x1E});
  EXPECT_EQ(drawing_signature(*surface), blank);
  EXPECT_EQ(surface_text(*surface), "x= 320\nv\n");
  EXPECT_EQ(drawn_text(*surface), "");
  // Cleared: blank cells, still console text.
  for (int column = 0; column < 6; ++column) painter.text_cell(column, 0, Cell{' ', 0x07});
  EXPECT_EQ(drawing_signature(*surface), blank);

  painter.put_pixel(2, 3, 8);  // over a console cell: the pixel is the drawing's now
  const std::uint64_t dot = drawing_signature(*surface);
  EXPECT_NE(dot, blank);
  painter.put_pixel(300, 200, 8);
  EXPECT_NE(drawing_signature(*surface), dot);
  const std::uint64_t two_dots = drawing_signature(*surface);
  painter.text(100, 100, "P1");
  EXPECT_NE(drawing_signature(*surface), two_dots);
  EXPECT_EQ(drawn_text(*surface), "P1\n");
}

}  // namespace
}  // namespace symulacje
