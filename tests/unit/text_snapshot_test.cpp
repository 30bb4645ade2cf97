// Text snapshots read back into cells, as the snapshot renderer needs them.
#include "support/text_snapshot.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "devices/sinks/snapshots.hpp"

namespace symulacje::testing {
namespace {

// Every byte the direct path puts in a cell, in every attribute, read back
// from its snapshot, draws the same picture as the screen it came from.
TEST(TextSnapshot, ReadBackDrawsTheSamePictureForEveryByteAndAttribute) {
  TextScreen screen;
  for (int i = 0; i < 1900; ++i) {
    const auto byte = static_cast<std::uint8_t>(i % 256);
    if (byte == '\a' || byte == '\b' || byte == '\n' || byte == '\r') continue;
    screen.set_attribute(static_cast<std::uint8_t>(i * 7 % 256));
    screen.put_direct(byte);
  }
  std::string error;
  const auto cells = parse_text_snapshot(text_snapshot(screen), attribute_snapshot(screen), error);
  ASSERT_TRUE(cells) << error;
  for (bool blink : {true, false}) {
    auto original = std::make_unique<TextPicture>();
    auto read_back = std::make_unique<TextPicture>();
    original->draw(screen, blink, false);
    read_back->draw(*cells, blink, std::nullopt);
    EXPECT_TRUE(
        std::equal(original->data(), original->data() + TextPicture::kWidth * TextPicture::kHeight, read_back->data()));
  }
  EXPECT_EQ((*cells)[0], (Cell{0x00, 0x00}));
  // ą, four cells early for the four bytes skipped before it.
  EXPECT_EQ((*cells)[0xA5 - 4], (Cell{0xA5, static_cast<std::uint8_t>(0xA5 * 7 % 256)}));
}

TEST(TextSnapshot, RefusesFilesThatAreNotSnapshots) {
  const TextScreen blank;
  const std::string text = text_snapshot(blank), attributes = attribute_snapshot(blank);
  std::string euro = text;
  euro.replace(0, 1, "\xE2\x82\xAC");  // a character the screen cannot show
  struct Case {
    const char* name;
    std::string text, attributes;
  };
  const Case cases[] = {
      {"24 lines", text.substr(81), attributes},
      {"26 lines", text + text.substr(0, 81), attributes},
      {"a short text line", text.substr(1), attributes},
      {"a long text line", "x" + text, attributes},
      {"a short attribute line", text, attributes.substr(1)},
      {"an attribute that is not hexadecimal", text, "zz" + attributes.substr(2)},
      {"a character the screen cannot show", euro, attributes},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_text_snapshot(c.text, c.attributes, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace symulacje::testing
