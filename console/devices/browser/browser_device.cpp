#include "devices/browser/browser_device.hpp"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/cp852.hpp"
#include "devices/browser/page_keys.hpp"
#include "devices/browser/screen_text.hpp"
#include "devices/device_error.hpp"
#include "devices/picture/live_screen.hpp"

namespace symulacje {
namespace {

// The page's half. A key wait and a long drawing give the page its turn
// (Asyncify unwinds the program and resumes it), so the page never freezes.
// clang-format off
EM_JS(void, page_show, (const std::uint8_t* colours, int width, int height), {
  Module.page.show(HEAPU8.subarray(colours, colours + width * height), width, height);
});
// The next key's name into `name` and its modifiers as bits (1 Ctrl, 2 Alt,
// 4 Meta), or -1 when none is waiting.
EM_JS(int, page_take_key, (char* name, int size), {
  const key = Module.page.takeKey();
  if (!key) return -1;
  stringToUTF8(key.key, name, size);
  return (key.ctrl ? 1 : 0) | (key.alt ? 2 : 0) | (key.meta ? 4 : 0);
});
// Text as the program wrote it (UTF-8), for the page's screen reader log.
EM_JS(void, page_write, (const char* utf8), {
  Module.page.write(UTF8ToString(utf8));
});
// What the screen shows as text, for copying and reading: the text screen's
// lines, or on the graphics surface (`graphics` 1) the texts drawn there.
EM_JS(void, page_screen_text, (const char* utf8, int graphics), {
  Module.page.screenText(UTF8ToString(utf8), graphics !== 0);
});
// What the graphics surface shows, for the log read to a screen reader at a
// key wait: the texts drawn on it, and a number that grows with each new
// picture.
EM_JS(void, page_surface, (const char* utf8, int picture), {
  Module.page.surface(UTF8ToString(utf8), picture);
});
// Until a key comes or `ms` milliseconds pass.
EM_ASYNC_JS(void, page_wait, (int ms), {
  await Module.page.wait(ms);
});
// Lets the page show what was drawn and take its events, at once after.
EM_ASYNC_JS(void, page_pause, (), {
  await Module.page.pause();
});
// clang-format on

using Clock = LiveScreen::Clock;
// During a long drawing the page gets its turn about 60 times a second.
constexpr auto kFrameInterval = std::chrono::microseconds(16667);

class BrowserDevice final : public Device {
 public:
  BrowserDevice() : live_(Clock::now()) {}

  void present(const Display& display) override {
    remember(display);
    take_keys();
    draw(Clock::now());
  }

  std::optional<Key> read_key() override {
    for (;;) {
      take_keys();
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
      }
      const auto now = Clock::now();
      draw(now);
      describe_surface();
      const auto next = text_ != nullptr ? live_.next_change(display(), now) : now + std::chrono::seconds(1);
      page_wait(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1);
    }
  }

  bool key_ready() override {
    take_keys();
    return !keys_.empty();
  }

  void text_written(std::string_view cp852) override { page_write(cp852_to_utf8(cp852).c_str()); }

  void idle(const Display& display) override {
    const auto now = Clock::now();
    if (now < next_frame_) return;
    remember(display);
    draw(now);
    page_pause();
    take_keys();
    next_frame_ = Clock::now() + kFrameInterval;
  }

  // The last screen stays on the page, without the cursor: nothing reads
  // keys any more.
  void shutdown(const Display& display) override {
    remember(display);
    if (const auto picture = live_.frame(display, Clock::now(), false)) show(*picture);
  }

 private:
  Display display() const { return Display{*text_, *graphics_, graphics_mode_}; }

  void remember(const Display& display) {
    text_ = &display.text;
    graphics_ = &display.graphics;
    graphics_mode_ = display.graphics_mode;
  }

  // Ctrl-C is an interrupt.
  void take_keys() {
    char name[64];
    for (int bits; (bits = page_take_key(name, sizeof name)) >= 0;) {
      const auto key = translate_page_key(name, KeyModifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0});
      if (!key) continue;
      if (key->interrupt) throw Interrupted{};
      keys_.push_back(key->key);
    }
  }

  void draw(Clock::time_point now) {
    if (text_ == nullptr) return;
    if (const auto picture = live_.frame(display(), now)) show(*picture);
  }

  // Before a key wait on the surface: its drawn texts and whether its
  // picture is new, when either changed.
  void describe_surface() {
    if (!graphics_mode_ || graphics_->generation() == described_generation_) return;
    described_generation_ = graphics_->generation();
    const std::uint64_t signature = drawing_signature(*graphics_);
    std::string drawn = drawn_text(*graphics_);
    if (signature == drawing_ && drawn == drawn_ && pictures_ > 0) return;
    if (signature != drawing_ || pictures_ == 0) ++pictures_;
    drawing_ = signature;
    page_surface(drawn.c_str(), pictures_);
    drawn_ = std::move(drawn);
  }

  // The picture, and the text it shows when that changed.
  void show(const LiveScreen::Picture& picture) {
    page_show(picture.colours, picture.width, picture.height);
    std::string text = graphics_mode_ ? surface_text(*graphics_) : screen_text(*text_);
    if (graphics_mode_ == shown_text_graphics_ && text == shown_text_) return;
    page_screen_text(text.c_str(), graphics_mode_ ? 1 : 0);
    shown_text_ = std::move(text);
    shown_text_graphics_ = graphics_mode_;
  }

  LiveScreen live_;
  Clock::time_point next_frame_{};
  std::deque<Key> keys_;
  // The screen model of the last present; the runtime keeps it for the whole run.
  const TextScreen* text_ = nullptr;
  const Framebuffer* graphics_ = nullptr;
  bool graphics_mode_ = false;
  std::string shown_text_;
  bool shown_text_graphics_ = false;
  // What describe_surface said last.
  std::optional<std::uint64_t> described_generation_;
  std::uint64_t drawing_ = 0;
  std::string drawn_;
  int pictures_ = 0;
};

}  // namespace

std::unique_ptr<Device> make_browser_device(const Settings&) { return std::make_unique<BrowserDevice>(); }

}  // namespace symulacje
