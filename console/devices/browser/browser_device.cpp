#include "devices/browser/browser_device.hpp"

#include <emscripten.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cp852.hpp"
#include "devices/browser/page_input.hpp"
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
// The keys typed, up to `count` of them, each in a slot of `slot` bytes:
// its modifiers as bits (1 Ctrl, 2 Alt, 4 Meta) in the first byte, then
// its name; how many there were. Many at once, so that a long paste costs
// one call for many keys.
EM_JS(int, page_take_keys, (char* slots, int count, int slot), {
  const keys = Module.page.takeKeys(count);
  keys.forEach((key, i) => {
    const at = slots + i * slot;
    const plain = typeof key === 'string';
    HEAPU8[at] = plain ? 0 : (key.ctrl ? 1 : 0) | (key.alt ? 2 : 0) | (key.meta ? 4 : 0);
    stringToUTF8(plain ? key : key.key, at + 1, slot - 1);
  });
  return keys.length;
});
// Whether keys typed wait to be taken.
EM_JS(int, page_keys_waiting, (), {
  return Module.page.keysWaiting() ? 1 : 0;
});
// Ctrl-C was typed, whatever keys came before it.
EM_JS(int, page_interrupted, (), {
  return Module.page.interrupted() ? 1 : 0;
});
// The text of the link whose run this one replays (run_link.hpp), "" for none.
EM_JS(int, page_replay_size, (), {
  return lengthBytesUTF8(Module.page.replay) + 1;
});
EM_JS(void, page_replay_text, (char* text, int size), {
  stringToUTF8(Module.page.replay, text, size);
});
// What the run took, as a link's text, for a link to this run; `key` 1 for
// a key. 0 once the run is too long for a link, and nothing more is wanted.
EM_JS(int, page_written, (const char* text, int key), {
  return Module.page.written(UTF8ToString(text), key !== 0) ? 1 : 0;
});
// The replayed run's events are all given: the run is the user's now.
EM_JS(void, page_replayed, (), {
  Module.page.replayed();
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
// While the program works without waiting (a long drawing, typed keys
// taken one after another), the page gets its turn about 60 times a second.
constexpr auto kFrameInterval = std::chrono::microseconds(16667);

// Keys taken from the page at a time, and the room for each one's name.
constexpr int kTypedAtOnce = 256;
constexpr int kTypedSlot = 32;

std::string replay_text() {
  std::vector<char> text(static_cast<std::size_t>(page_replay_size()));
  page_replay_text(text.data(), static_cast<int>(text.size()));
  return text.data();
}

class BrowserDevice final : public Device {
 public:
  BrowserDevice()
      : live_(Clock::now()),
        input_(
            replay_text(), [this] { return typed_key(); },
            [this](std::string_view text, bool key) {
              if (writing_) writing_ = page_written(std::string(text).c_str(), key ? 1 : 0) != 0;
            }) {
    tell_if_replayed();
  }

  // Keys waiting to be taken need no picture of each step: breathe() shows
  // the screen at the frame rate meanwhile.
  void present(const Display& display) override {
    remember(display);
    if (!key_at_hand()) draw(Clock::now());
  }

  std::optional<Key> read_key() override {
    for (;;) {
      const std::optional<Key> key = input_.take();
      tell_if_replayed();
      if (key) {
        breathe();
        return key;
      }
      if (input_.ended()) return std::nullopt;
      interrupt_if_asked();
      const auto now = Clock::now();
      draw(now);
      describe_surface();
      const auto next = text_ != nullptr ? live_.next_change(display(), now) : now + std::chrono::seconds(1);
      page_wait(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1);
      // The page has just had its turn.
      next_frame_ = Clock::now() + kFrameInterval;
    }
  }

  bool key_ready() override {
    interrupt_if_asked();
    const bool ready = input_.check();
    tell_if_replayed();
    return ready;
  }

  std::uint32_t clock(std::uint32_t system_seconds) override {
    const std::uint32_t seconds = input_.clock(system_seconds);
    tell_if_replayed();
    return seconds;
  }

  void text_written(std::string_view cp852) override { page_write(cp852_to_utf8(cp852).c_str()); }

  void idle(const Display& display) override {
    remember(display);
    breathe();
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

  // The page's turn, when a frame is due: the screen as it stands, the
  // page's timers and events.
  void breathe() {
    const auto now = Clock::now();
    if (now < next_frame_) return;
    draw(now);
    page_pause();
    interrupt_if_asked();
    next_frame_ = Clock::now() + kFrameInterval;
  }

  // Ctrl-C ends the run at once, not after the keys typed before it.
  static void interrupt_if_asked() {
    if (page_interrupted() != 0) throw Interrupted{};
  }

  // The next key typed that the programs read; the others are passed over.
  std::optional<Key> typed_key() {
    for (;;) {
      if (typed_next_ == typed_count_) {
        typed_count_ = page_take_keys(typed_.data(), kTypedAtOnce, kTypedSlot);
        typed_next_ = 0;
        if (typed_count_ == 0) return std::nullopt;
      }
      const char* slot = typed_.data() + static_cast<std::ptrdiff_t>(typed_next_++) * kTypedSlot;
      const int bits = static_cast<unsigned char>(slot[0]);
      const auto key = translate_page_key(slot + 1, KeyModifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0});
      if (!key) continue;
      if (key->interrupt) throw Interrupted{};
      return key->key;
    }
  }

  // A key read_key would give at once.
  bool key_at_hand() const {
    if (input_.key_at_hand()) return true;
    if (input_.ended() || input_.replaying()) return false;
    return typed_next_ < typed_count_ || page_keys_waiting() != 0;
  }

  void tell_if_replayed() {
    if (replay_told_ || input_.replaying()) return;
    replay_told_ = true;
    page_replayed();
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
  // Keys taken from the page and not yet given: of the first typed_count_
  // slots, those from typed_next_ on.
  std::array<char, static_cast<std::size_t>(kTypedAtOnce) * kTypedSlot> typed_{};
  int typed_count_ = 0;
  int typed_next_ = 0;
  PageInput input_;
  bool writing_ = true;  // the page still wants the link's text
  bool replay_told_ = false;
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
