// The window device's parts that need no X server: key translation, the
// scaling rule, the refusal of SDL's display-less drivers and the icon.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/palette.hpp"
#include "devices/device_error.hpp"
#include "devices/platform/screen_fit.hpp"
#include "devices/platform/window_icon.hpp"
#include "devices/sources/window_keys.hpp"
#include "devices/window_device.hpp"
#include "support/child_process.hpp"
#include "support/program_run.hpp"

namespace symulacje {
namespace {

Key plain(std::uint8_t code) { return plain_key(code); }
Key extended(std::uint8_t scan) { return extended_key(scan); }

TEST(WindowKeys, KeyPressesThatTypeNoTextGiveTheOldKeyCodes) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<Key> expected;
  };
  const Case cases[] = {
      {SDLK_F1, KMOD_NONE, extended(59)},
      {SDLK_F5, KMOD_NONE, extended(63)},
      {SDLK_F10, KMOD_NONE, extended(68)},
      {SDLK_F11, KMOD_NONE, std::nullopt},
      {SDLK_UP, KMOD_NONE, extended(72)},
      {SDLK_DOWN, KMOD_NONE, extended(80)},
      {SDLK_LEFT, KMOD_NONE, extended(75)},
      {SDLK_RIGHT, KMOD_NONE, extended(77)},
      {SDLK_HOME, KMOD_NONE, extended(71)},
      {SDLK_END, KMOD_NONE, extended(79)},
      {SDLK_PAGEUP, KMOD_NONE, extended(73)},
      {SDLK_PAGEDOWN, KMOD_NONE, extended(81)},
      {SDLK_INSERT, KMOD_NONE, extended(82)},
      {SDLK_DELETE, KMOD_NONE, extended(83)},
      {SDLK_RETURN, KMOD_NONE, plain(13)},
      {SDLK_KP_ENTER, KMOD_NUM, plain(13)},
      {SDLK_BACKSPACE, KMOD_NONE, plain(8)},
      {SDLK_ESCAPE, KMOD_NONE, plain(27)},
      {SDLK_TAB, KMOD_NONE, plain(9)},
      // The keypad: digits (as text) with Num Lock, cursor keys without.
      {SDLK_KP_8, KMOD_NUM, std::nullopt},
      {SDLK_KP_8, KMOD_NONE, extended(72)},
      {SDLK_KP_PERIOD, KMOD_NONE, extended(83)},
      // Printable keys type text instead.
      {SDLK_a, KMOD_NONE, std::nullopt},
      {SDLK_a, KMOD_LSHIFT, std::nullopt},
      {SDLK_1, KMOD_NONE, std::nullopt},
      // Ctrl with a letter is its control code; Ctrl-C interrupts; AltGr types.
      {SDLK_a, KMOD_LCTRL, plain(1)},
      {SDLK_z, KMOD_RCTRL, plain(26)},
      {SDLK_c, KMOD_LCTRL, plain(keys::kCtrlC)},
      {SDLK_a, KMOD_LCTRL | KMOD_RALT, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_key_press(c.key, c.modifiers), c.expected) << SDL_GetKeyName(c.key);
}

TEST(WindowKeys, TypedTextBecomesCodePage852Bytes) {
  struct Case {
    const char* utf8;
    std::vector<std::uint8_t> codes;
  };
  // clang-format off
  const Case cases[] = {
      {"7", {'7'}},
      {"A b", {'A', ' ', 'b'}},
      {"\xC4\x85\xC4\x98\xC5\x82\xC5\xBC\xC3\xB3", {0xA5, 0xA8, 0x88, 0xBE, 0xA2}},  // ąĘłżó
      {"\xE2\x82\xAC\xC3\xB1", {'?', '?'}},                                         // €ñ
      {"\xFF", {'?'}},
      {"a\xC4", {'a', '?'}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<std::uint8_t> codes;
    for (const Key& k : translate_text(c.utf8)) {
      EXPECT_FALSE(k.extended);
      codes.push_back(k.code);
    }
    EXPECT_EQ(codes, c.codes) << c.utf8;
  }
}

TEST(ScreenFit, LargestWholeScaleCentredAndNeverBelowOne) {
  struct Case {
    int window_width, window_height, width, height;
    ScreenFit expected;
  };
  // clang-format off
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 1, 640, 480}},
      {1279, 959, 640, 480, {319, 239, 1, 640, 480}},
      {1280, 960, 640, 480, {0, 0, 2, 1280, 960}},
      {1920, 1080, 640, 480, {320, 60, 2, 1280, 960}},
      {3840, 2160, 640, 480, {640, 120, 4, 2560, 1920}},
      {640, 480, 640, 400, {0, 40, 1, 640, 400}},
      {1280, 960, 640, 400, {0, 80, 2, 1280, 800}},
      // Text takes the screen's scale, not the largest that fits it alone.
      {1280, 800, 640, 400, {320, 200, 1, 640, 400}},
      {1280, 800, 640, 480, {320, 160, 1, 640, 480}},
      {300, 200, 640, 480, {0, 0, 1, 640, 480}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ScreenFit f = fit_picture(c.window_width, c.window_height, c.width, c.height);
    EXPECT_EQ(f.scale, c.expected.scale) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(f.width, c.expected.width);
    EXPECT_EQ(f.height, c.expected.height);
    EXPECT_EQ((std::pair{f.x, f.y}), (std::pair{c.expected.x, c.expected.y}));
  }
}

// A window for the surface beside a terminal run, or nullptr with why.
std::unique_ptr<WindowParts> chart_window(const Screen& screen, const Settings& settings, std::string& why) {
  NoChartWindow refused;
  auto window = open_chart_window(
      screen, settings, [] { return nullptr; }, refused);
  EXPECT_FALSE(refused.module_missing);
  EXPECT_FALSE(refused.display_silent);
  why = refused.why;
  return window;
}

// SDL falls back to drivers that show nothing; they do not count as a display.
TEST(WindowDisplay, DriversWithoutADisplayOpenNoWindow) {
  Screen screen;
  std::string why;
  for (const char* driver : {"dummy", "offscreen"}) {
    ::setenv("SDL_VIDEODRIVER", driver, 1);
    Settings settings;
    settings.surroundings.video_driver = driver;
    EXPECT_EQ(chart_window(screen, settings, why), nullptr) << driver;
    EXPECT_NE(why.find(driver), std::string::npos) << why;
    try {
      settings.device = DeviceKind::Window;
      make_window_device(settings, screen);
      ADD_FAILURE() << "a window device without a display under " << driver;
    } catch (const DeviceError& e) {
      EXPECT_EQ(e.kind(), DeviceError::Kind::Unavailable);
      EXPECT_NE(std::string(e.what()).find(driver), std::string::npos) << e.what();
    }
  }
  // No display at all.
  ::unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(chart_window(screen, Settings{}, why), nullptr);
  EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
}

// The windows' icon is the desktop entry's: the SVG as ImageMagick draws
// it (through librsvg's rsvg-convert), pixel for pixel but at the shapes'
// edges, where it blends.
TEST(WindowIcon, IsTheDesktopEntrysIcon) {
  SYMULACJE_SKIP_WITHOUT("convert", "rsvg-convert");
  testing::Command command;
  command.argv = {"convert", "-background", "none", SYMULACJE_ICON_SVG, "-resize", "64x64!", "-depth", "8", "rgba:-"};
  const testing::Completed drawn = testing::run_to_end(command, "", std::chrono::seconds(20));
  ASSERT_EQ(drawn.status.code, 0) << drawn.err;
  ASSERT_EQ(drawn.out.size(), std::size_t{64 * 64 * 4});
  const WindowIcon icon = window_icon();
  int same = 0, shown = 0;
  for (int y = 0; y < WindowIcon::kSize; ++y)
    for (int x = 0; x < WindowIcon::kSize; ++x) {
      const auto* pixel = reinterpret_cast<const unsigned char*>(drawn.out.data()) + (y * 64 + x) * 4;
      const std::uint8_t colour = icon.at(x, y);
      if (colour != WindowIcon::kClear) ++shown;
      if (pixel[3] < 128) {
        same += colour == WindowIcon::kClear;
        continue;
      }
      if (colour == WindowIcon::kClear) continue;
      const Rgb& rgb = kPalette[static_cast<std::size_t>(colour)];
      same += std::abs(pixel[0] - rgb.r) < 48 && std::abs(pixel[1] - rgb.g) < 48 && std::abs(pixel[2] - rgb.b) < 48;
    }
  EXPECT_GT(shown, 64 * 64 / 2);
  EXPECT_GE(same, 64 * 64 * 93 / 100) << same << " of " << 64 * 64 << " pixels as the SVG has them";
}

}  // namespace
}  // namespace symulacje
