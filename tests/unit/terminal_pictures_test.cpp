/*
 * Checks how the 640x480 surface becomes a picture in a terminal, and how the kind of picture is
 * chosen. Framebuffers with known shapes go through shrink() into a ColourGrid, which is compared
 * with the surface, or through picture_frame() into half-block cells. The sixel and kitty
 * encodings are decoded again and compared pixel by pixel with the framebuffer they came from. The
 * last tests cover choose_pictures() and read_settings(); the latter reads g_env, which has to be
 * set or cleared before each call.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <string>

#ifdef SYMULACJE_HAVE_SIXEL
#include <sixel.h>
#endif

#include "core/painter.hpp"
#include "core/palette.hpp"
#include "devices/sinks/terminal/colour_grid.hpp"
#include "devices/sinks/terminal/half_blocks.hpp"
#include "devices/sinks/terminal/kitty_picture.hpp"
#include "devices/sinks/terminal/sixel_picture.hpp"
#include "devices/sinks/terminal/terminal_capabilities.hpp"
#include "runtime/settings_reader.hpp"
#include "support/base64.hpp"

namespace symulacje {
namespace {

constexpr char32_t kHalfBlock = U'\u2580';

// The block of `count` blocks over `size` pixels that holds pixel `v`, the
// blocks starting at b * size / count.
int block_of(int v, int size, int count) {
  // Starts are rounded down, so blocks differ in size: 480 rows in 50 blocks start at 0, 9, 19, 28
  // and so on. Row 241 lies in block 25, which starts at 240, the next at 249. Stopping at count -
  // 1 keeps the result a valid block.
  int b = 0;
  while (b + 1 < count && (b + 1) * size / count <= v) ++b;
  return b;
}
int block_x(int x, int width) { return block_of(x, Framebuffer::kWidth, width); }
int block_y(int y, int height) { return block_of(y, Framebuffer::kHeight, height); }

// A surface with thin things on it: one-pixel lines of several colours, a
// lone pixel, a thick bar.
Framebuffer thin_lines() {
  Framebuffer fb;
  Painter p(fb);
  p.reset();
  p.set_colour(8);
  p.line(0, 241, 639, 241);  // horizontal, 1 pixel
  p.set_colour(14);
  p.line(317, 0, 317, 479);  // vertical, 1 pixel
  p.set_colour(15);
  p.line(0, 0, 639, 479);  // diagonal
  p.put_pixel(5, 470, 12);
  p.set_fill_style(1, 3);
  p.bar(400, 20, 500, 60);
  return fb;
}

TEST(HalfBlocks, ShrinkingNeverLosesALitPixel) {
  const Framebuffer fb = thin_lines();
  for (auto [width, height] : {std::pair{80, 50}, std::pair{320, 240}, std::pair{640, 312}, std::pair{7, 5}}) {
    const ColourGrid grid = shrink(fb, width, height);
    ASSERT_EQ(grid.colours.size(), static_cast<std::size_t>(width * height));
    // Worked out from the surface itself, apart from shrink(). The comparison goes both ways: a
    // lit pixel lost fails, and so does a lit block with no lit pixel in it.
    std::vector<bool> lit(grid.colours.size(), false);
    for (int y = 0; y < Framebuffer::kHeight; ++y)
      for (int x = 0; x < Framebuffer::kWidth; ++x)
        if (fb.at(x, y) != 0) lit[static_cast<std::size_t>(block_y(y, height) * width + block_x(x, width))] = true;
    for (int gy = 0; gy < height; ++gy)
      for (int gx = 0; gx < width; ++gx)
        EXPECT_EQ(grid.at(gx, gy) != 0, lit[static_cast<std::size_t>(gy * width + gx)])
            << width << "x" << height << " at " << gx << "," << gy;
  }
  // A whole row of the 80x50 grid lit by the grey one-pixel line.
  const ColourGrid grid = shrink(fb, 80, 50);
  // Row 25 of the grid. Column 39 is passed over, as the yellow line has nine pixels there to the
  // grey's seven, and so are blocks that took 15 from the diagonal.
  const int line_row = block_y(241, 50);
  for (int gx = 0; gx < 80; ++gx)
    if (gx != block_x(317, 80) && grid.at(gx, line_row) != 15) {
      EXPECT_EQ(grid.at(gx, line_row), 8) << gx;
    }
}

TEST(HalfBlocks, EachBlockTakesItsMostFrequentLitColour) {
  Framebuffer fb;
  Painter p(fb);
  p.reset();
  // Block (0,0) of 80x50 is 8x9 pixels: 40 blue, 2 yellow, the rest black.
  p.set_fill_style(1, 1);
  p.bar(0, 0, 7, 4);
  fb.set(0, 7, 14);
  fb.set(1, 7, 14);
  // Block (1,0): 4 red and 4 green, a tie, goes to the higher number.
  for (int x = 8; x < 12; ++x) {
    // Only 8 of the block's 72 pixels are lit, so black would win here if it were counted.
    fb.set(x, 0, 4);
    fb.set(x, 1, 2);
  }
  // The native size is the surface itself.
  const ColourGrid grid = shrink(fb, 80, 50);
  // Yellow has the higher number but two pixels to blue's 40: the number decides only ties.
  EXPECT_EQ(grid.at(0, 0), 1);
  EXPECT_EQ(grid.at(1, 0), 4);
  EXPECT_EQ(grid.at(2, 0), 0);
  const ColourGrid native = shrink(fb, 640, 480);
  EXPECT_EQ(native.colours, std::vector<std::uint8_t>(fb.data(), fb.data() + 640 * 480));
}

TEST(HalfBlocks, FrameIsUpperHalfBlocksWithTheTwoPixelsAsColours) {
  Framebuffer fb;
  Painter p(fb);
  p.reset();
  p.set_fill_style(1, 2);
  p.bar(0, 0, 639, 9);  // grid row 0 green (rows 0-8), row 1 starts at 9
  p.set_fill_style(1, 5);
  p.bar(0, 470, 639, 479);  // the last grid row
  const TerminalFrame frame = picture_frame(SurfaceView::of(fb), PictureCells{});
  EXPECT_FALSE(frame.cursor_visible);
  // Grid row 1 has one green row out of ten and is still green, since black does not compete. Both
  // halves then agree and the cell is a blank on green.
  EXPECT_EQ(frame.at(0, 0), (TerminalCell{U' ', 2, 2, false}));
  EXPECT_EQ(frame.at(79, 12), (TerminalCell{U' ', 0, 0, false}));
  // Grid rows 48 and 49 start at 460 and 470, so the bar fills only the lower half: black in the
  // foreground, 5 in the background.
  EXPECT_EQ(frame.at(40, 24), (TerminalCell{kHalfBlock, 0, 5, false}));
}

// A surface using all 16 colours, in stripes and single pixels.
Framebuffer all_colours() {
  // Sixteen stripes of 40 columns, moved on by one colour every 30 rows. The two corner pixels
  // replace 0 and 14, so the first and last pixel differ from their neighbours.
  Framebuffer fb;
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x) fb.set(x, y, static_cast<std::uint8_t>((x / 40 + y / 30) % 16));
  fb.set(0, 0, 15);
  fb.set(639, 479, 9);
  return fb;
}

// The palette colour a decoded colour stands for: the one within 2 in
// every channel (16 when there is none).
[[maybe_unused]] int nearest_palette_colour(int r, int g, int b) {
  for (int c = 0; c < 16; ++c) {
    const Rgb p = kPalette[static_cast<std::size_t>(c)];
    if (std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2) return c;
  }
  // No framebuffer pixel here holds 16, so a decoded colour that matches nothing counts as wrong.
  return 16;
}

TEST(SixelPicture, DecodesToTheSurfaceInThePaletteColours) {
  if (!sixel_available()) GTEST_SKIP() << "this build has no libsixel";
#ifdef SYMULACJE_HAVE_SIXEL
  const Framebuffer fb = all_colours();
  const std::string sixel = encode_sixel(shrink(fb, 640, 480));
  ASSERT_EQ(sixel.substr(0, 2), "\x1bP");
  ASSERT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  std::vector<unsigned char> bytes(sixel.begin(), sixel.end());
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(bytes.data(), static_cast<int>(bytes.size()), &pixels, &width, &height,
                                               &palette, &colours, nullptr)));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  // Sixel colours are whole percents, so 170 and 85 travel as 67 % and
  // 33 % and come back a unit off: each decoded colour must be the nearest
  // of its palette colour, and no other palette colour's.
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Pixels are indices into the decoded palette, three bytes a colour: index 5 reads bytes 15
      // to 17. Its numbering need not be that of kPalette, so colours are compared, not indices.
      const unsigned char* got = palette + 3 * pixels[y * width + x];
      if (nearest_palette_colour(got[0], got[1], got[2]) != fb.at(x, y)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  std::free(pixels);
  std::free(palette);
#endif
}

using symulacje::testing::base64_decode;

TEST(KittyPicture, ChunksDecodeToTheSurfaceInExactColours) {
  const Framebuffer fb = all_colours();
  const std::string out = encode_kitty(shrink(fb, 640, 480), 80, 25, 7);
  // Split into the protocol's commands: "\x1b_G<keys>;<payload>\x1b\\".
  std::vector<std::map<std::string, std::string>> commands;
  std::string payload;
  for (std::size_t at = 0; at < out.size();) {
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "at " << at;
    // The payload is base64, which has no escape byte, so the first terminator found ends this
    // command.
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    ASSERT_NE(semicolon, std::string::npos);
    ASSERT_LE(body.size() - semicolon - 1, 4096u);
    std::map<std::string, std::string> keys;
    // The added comma lets the loop treat the last pair like the others: "q=2,m=0," yields q and
    // m.
    std::string k = body.substr(0, semicolon) + ",";
    for (std::size_t p = 0, q; (q = k.find(',', p)) != std::string::npos; p = q + 1) {
      const std::string pair = k.substr(p, q - p);
      keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    }
    commands.push_back(keys);
    payload += body.substr(semicolon + 1);
    at = end + 2;
  }
  ASSERT_GE(commands.size(), 1u);
  const auto& first = commands.front();
  // T sends and shows the picture at once; f=24 with o=z is zlib-packed RGB, s and v its size in
  // pixels, c and r the cells it covers, and C=1 leaves the cursor where it was.
  EXPECT_EQ(first.at("a"), "T");
  EXPECT_EQ(first.at("f"), "24");
  EXPECT_EQ(first.at("o"), "z");
  EXPECT_EQ(first.at("s"), "640");
  EXPECT_EQ(first.at("v"), "480");
  EXPECT_EQ(first.at("c"), "80");
  EXPECT_EQ(first.at("r"), "25");
  EXPECT_EQ(first.at("i"), "7");
  EXPECT_EQ(first.at("C"), "1");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].at("q"), "2") << "every piece asks for no answer";
    EXPECT_EQ(commands[i].at("m"), i + 1 == commands.size() ? "0" : "1");
  }
  const std::string packed = base64_decode(payload);
  std::vector<unsigned char> rgb(640 * 480 * 3);
  // uncompress() takes the buffer's capacity from size and writes back the unpacked length, which
  // has to be exactly 640 * 480 * 3 = 921600.
  uLongf size = rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
  ASSERT_EQ(size, rgb.size());
  int wrong = 0;
  for (std::size_t i = 0; i < 640 * 480; ++i) {
    const Rgb want = kPalette[fb.data()[i]];
    if (rgb[3 * i] != want.r || rgb[3 * i + 1] != want.g || rgb[3 * i + 2] != want.b) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(kitty_delete(7), "\x1b_Ga=d,d=I,q=2,i=7\x1b\\");
}

// A forced kind wins over identity and answer, except that sixel falls back to blocks in a build
// without it. With nothing forced, the identity can give Kitty without any answer, while Sixel
// needs a 4 after the answer's first number.
TEST(TerminalCapabilities, PictureKindFromSettingIdentityAndAnswer) {
  struct Case {
    std::optional<PictureKind> forced;
    TerminalIdentity identity;
    std::optional<std::vector<int>> attributes;
    bool sixel_built;
    PictureKind expected;
  };
  const std::vector<int> vt340{63, 1, 2, 4, 6, 9};
  const std::vector<int> plain{1, 2};
  // clang-format off
  const Case cases[] = {
      {std::nullopt, {"xterm-256color"}, vt340, true, PictureKind::Sixel},
      {std::nullopt, {"xterm-256color"}, vt340, false, PictureKind::Blocks},
      {std::nullopt, {"screen"}, plain, true, PictureKind::Blocks},
      {std::nullopt, {"xterm"}, std::nullopt, true, PictureKind::Blocks},  // no answer
      {std::nullopt, {"xterm"}, std::vector<int>{4, 1}, true, PictureKind::Blocks},  // 4 as the class only
      {std::nullopt, {"xterm-kitty"}, std::nullopt, true, PictureKind::Kitty},
      {std::nullopt, {"xterm-256color", "3"}, std::nullopt, true, PictureKind::Kitty},
      // Inside tmux an inherited KITTY_WINDOW_ID means nothing.
      {std::nullopt, {"tmux-256color", "3", "/tmp/tmux-0/default,1,0"}, plain, true, PictureKind::Blocks},
      {std::nullopt, {"screen", "3"}, plain, true, PictureKind::Blocks},
      {PictureKind::Blocks, {"xterm-kitty"}, vt340, true, PictureKind::Blocks},
      {PictureKind::Kitty, {"screen"}, plain, true, PictureKind::Kitty},
      {PictureKind::Sixel, {"screen"}, plain, true, PictureKind::Sixel},
      {PictureKind::Sixel, {"screen"}, plain, false, PictureKind::Blocks},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(choose_pictures(c.forced, c.identity, c.attributes, c.sixel_built), c.expected)
        << c.identity.term << " forced " << c.forced.has_value();
}

std::map<std::string, std::string> g_env;
// Like getenv, gives a null pointer for a name not in g_env, which keeps an unset variable apart
// from one set to empty text. The pointer returned lasts only until g_env is changed.
const char* fake_env(const char* name) {
  const auto it = g_env.find(name);
  return it == g_env.end() ? nullptr : it->second.c_str();
}

TEST(TerminalSettings, PicturesSettingTakesThreeKinds) {
  const std::pair<const char*, std::optional<PictureKind>> valid[] = {
      {"sixel", PictureKind::Sixel}, {"kitty", PictureKind::Kitty}, {"blocks", PictureKind::Blocks}};
  for (const auto& [value, kind] : valid) {
    g_env = {{"SYMULACJE_PICTURES", value}};
    EXPECT_EQ(read_settings(&fake_env, true).pictures, kind) << value;
  }
  // Matching is exact: another case, a trailing blank and a value set but empty are all refused.
  for (const char* value : {"", "Sixel", "half", "blocks "}) {
    g_env = {{"SYMULACJE_PICTURES", value}};
    try {
      read_settings(&fake_env, true);
      ADD_FAILURE() << "accepted " << value;
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find("SYMULACJE_PICTURES"), std::string::npos);
    }
  }
  g_env.clear();
  // Unset is no error, unlike the empty value above; it gives the empty choice that
  // choose_pictures() takes as nothing forced.
  EXPECT_EQ(read_settings(&fake_env, true).pictures, std::nullopt);
}

}  // namespace
}  // namespace symulacje
