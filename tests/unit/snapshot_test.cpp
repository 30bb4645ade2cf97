/*
 * Checks the files that record a screen: characters and attributes for the text screen, and a PNG
 * of colour numbers for the graphics surface. The writer picks the form by whether the surface is
 * open when it is called and numbers its files in one sequence. The PNGs are read back with a
 * separate reader and compared with what was drawn.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/palette.hpp"
#include "devices/platform/stored_png.hpp"
#include "devices/sinks/snapshots.hpp"
#include "support/program_run.hpp"

namespace symulacje {
namespace {

TEST(Snapshot, TextIs25LinesOf80CharactersAndAttributesInHex) {
  TextScreen s;
  s.set_attribute(0x8E);
  // The length is given so that the zero byte counts as a fifth character; in the text it shows as
  // a space.
  for (char c : std::string_view("\xC9\xCD\x01z\0", 5)) s.put_direct(static_cast<std::uint8_t>(c));
  const std::string text = text_snapshot(s);
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Every line holds 80 characters, whatever bytes its cells hold.
    std::size_t characters = 0;
    // Counts the bytes that do not continue a UTF-8 sequence, so ╔, three bytes long, counts once.
    for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(characters, 80u);
  }
  EXPECT_EQ(count, 25);
  EXPECT_TRUE(text.starts_with("╔═☺z "));
  const std::string attr = attribute_snapshot(s);
  // Each line is 80 cells of two hex digits and a newline, 161 bytes.
  EXPECT_EQ(attr.size(), 25u * 161u);
  // The five cells written carry 8e, and the next still has the default 07.
  EXPECT_TRUE(attr.starts_with("8e8e8e8e8e07"));
}

TEST(Snapshot, PngHoldsTheColourNumbersWithTheStandardPalette) {
  Screen screen;
  screen.open_surface();
  screen.painter().put_pixel(0, 0, 15);
  screen.painter().put_pixel(639, 479, 6);
  screen.painter().put_pixel(100, 200, 9);
  // The process number keeps tests running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("snapshot-test-" + std::to_string(::getpid()));
  SnapshotWriter writer(dir / "nested");
  EXPECT_EQ(writer.take(screen), 1);
  screen.close_surface();
  // The surface is closed now, so the second snapshot is a pair of text files, not a PNG.
  EXPECT_EQ(writer.take(screen), 2);
  const auto image = testing::read_png(dir / "nested" / "001.png");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.at(0, 0), 15);
  EXPECT_EQ(image.at(639, 479), 6);
  EXPECT_EQ(image.at(100, 200), 9);
  EXPECT_EQ(image.at(1, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "nested" / "002.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "nested" / "002.attr"));
  std::filesystem::remove_all(dir);
}

// The PNG of builds without libpng: what libpng reads back is the picture,
// in one stored block or in many, with the 16-colour palette.
TEST(Snapshot, StoredPngReadsBackAsThePictureWithThePalette) {
  const auto path = std::filesystem::temp_directory_path() / ("stored-png-" + std::to_string(::getpid()) + ".png");
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{1, 1}, Case{3, 2}, Case{640, 480}}) {
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(c.width * c.height));
    // The term i / 640 shifts the pattern from row to row. Without it all rows of the widest
    // picture would be alike, as 640 * 7 is a multiple of 16, and rows in the wrong order would
    // pass.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    // The stream is a temporary, so the file is closed and complete by the end of this statement,
    // before it is read.
    std::ofstream(path, std::ios::binary) << stored_png(colours.data(), c.width, c.height);
    const auto image = testing::read_png(path);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels, colours) << c.width << "x" << c.height;
    ASSERT_EQ(image.palette.size(), 16u);
    for (std::size_t n = 0; n < 16; ++n)
      EXPECT_EQ(image.palette[n], (std::array<std::uint8_t, 3>{kPalette[n].r, kPalette[n].g, kPalette[n].b})) << n;
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace symulacje
