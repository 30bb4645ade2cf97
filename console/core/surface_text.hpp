// Text on the graphics surface, kept beside the pixels it lit, so that a
// device that cannot show the pixels legibly (character cells, a screen
// reader) can show the text itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace symulacje {

enum class TextSource {
  Graphics,  // outtextxy: 8x8 characters, transparent between their strokes
  Console,   // a text-screen cell painted on the open surface: 8x16, opaque
};

struct SurfaceText {
  TextSource source = TextSource::Graphics;
  // Top-left pixel of the first character; each character is 8 pixels wide.
  int x = 0;
  int y = 0;
  std::string text;  // code page 852 bytes, one character each
  std::uint8_t colour = 15;
  // The cell's own background; none for graphics text.
  std::optional<std::uint8_t> background;

  // Pixels the text lit when it was drawn, and how many of them still show
  // it (later drawing takes them over). `clipped`: part of it fell off the
  // surface.
  int pixels = 0;
  int kept = 0;
  bool clipped = false;

  // Every pixel it drew still shows it: the text can be read as written.
  bool whole() const { return !clipped && pixels > 0 && kept == pixels; }
  // The text-screen cell of a console text.
  int column() const { return x / 8; }
  int row() const { return y / 16; }
};

}  // namespace symulacje
