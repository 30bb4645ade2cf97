#include "devices/platform/page.hpp"

#include <emscripten.h>

namespace symulacje::page {
namespace {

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
EM_JS(void, page_write, (const char* utf8), {
  Module.page.write(UTF8ToString(utf8));
});
EM_JS(void, page_screen_text, (const char* utf8, int graphics), {
  Module.page.screenText(UTF8ToString(utf8), graphics !== 0);
});
EM_ASYNC_JS(void, page_wait, (int ms), {
  await Module.page.wait(ms);
});
EM_ASYNC_JS(void, page_pause, (), {
  await Module.page.pause();
});
// clang-format on

}  // namespace

void show(const std::uint8_t* colours, int width, int height) { page_show(colours, width, height); }

std::optional<TypedKey> take_key() {
  char name[64];
  const int bits = page_take_key(name, sizeof name);
  if (bits < 0) return std::nullopt;
  return TypedKey{name, KeyModifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}};
}

void write(const std::string& utf8) { page_write(utf8.c_str()); }

void screen_text(const std::string& utf8, bool graphics) { page_screen_text(utf8.c_str(), graphics ? 1 : 0); }

void wait(int ms) { page_wait(ms); }

void pause() { page_pause(); }

}  // namespace symulacje::page
