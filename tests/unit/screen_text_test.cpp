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

}  // namespace
}  // namespace symulacje
