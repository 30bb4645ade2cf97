/*
 * Joins the program to the page's JavaScript object, Module.page. The EM_JS functions hold
 * JavaScript bodies that work on the program's memory through HEAPU8, and the public functions
 * below them turn strings, vectors and bools into the pointers and ints those bodies take. Text
 * going out is read as UTF-8 up to its null; text coming in is written to buffers that the C++
 * side has sized beforehand.
 */
#include "devices/platform/page.hpp"

#include <emscripten.h>

#include <cstddef>

namespace symulacje::page {
namespace {

// clang-format off
EM_JS(void, page_show, (const std::uint8_t* colours, int width, int height), {
  Module.page.show(HEAPU8.subarray(colours, colours + width * height), width, height);
});
// The keys typed, up to `count` of them, each in a slot of `slot` bytes:
// its modifiers as bits (1 Ctrl, 2 Alt, 4 Meta) in the first byte, then
// its name; how many there were.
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
EM_JS(int, page_keys_waiting, (), {
  return Module.page.keysWaiting() ? 1 : 0;
});
EM_JS(int, page_interrupted, (), {
  return Module.page.interrupted() ? 1 : 0;
});
// Counted in UTF-8 bytes, not JavaScript characters, with one more for the null: a text of "é"
// needs 2 + 1 = 3.
EM_JS(int, page_replay_size, (), {
  return lengthBytesUTF8(Module.page.replay) + 1;
});
EM_JS(void, page_replay_text, (char* text, int size), {
  stringToUTF8(Module.page.replay, text, size);
});
EM_JS(int, page_written, (const char* text, int key), {
  return Module.page.written(UTF8ToString(text), key !== 0) ? 1 : 0;
});
EM_JS(void, page_replayed, (), {
  Module.page.replayed();
});
EM_JS(void, page_write, (const char* utf8), {
  Module.page.write(UTF8ToString(utf8));
});
EM_JS(void, page_screen_text, (const char* utf8, int graphics), {
  Module.page.screenText(UTF8ToString(utf8), graphics !== 0);
});
EM_JS(void, page_surface, (const char* utf8, int picture), {
  Module.page.surface(UTF8ToString(utf8), picture);
});
// The await suspends the C++ caller until the page's promise settles, so the page's own code can
// run before this returns.
EM_ASYNC_JS(void, page_wait, (int ms), {
  await Module.page.wait(ms);
});
EM_ASYNC_JS(void, page_pause, (), {
  await Module.page.pause();
});
// clang-format on

// Room for a key's name.
constexpr int kSlot = 32;

}  // namespace

void show(const std::uint8_t* colours, int width, int height) { page_show(colours, width, height); }

std::vector<TypedKey> take_keys(int most) {
  // With most = 3 this is 96 bytes, and the third key has its modifiers at 64 and its name from
  // 65. A name gets 31 bytes with its null, so a longer one is cut but still ends. The page must
  // give no more than `most` keys, as each is written to its slot without a check.
  std::vector<char> slots(static_cast<std::size_t>(most) * kSlot);
  const int count = page_take_keys(slots.data(), most, kSlot);
  std::vector<TypedKey> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* slot = slots.data() + static_cast<std::ptrdiff_t>(i) * kSlot;
    const int bits = static_cast<unsigned char>(slot[0]);
    // The bits must be read as page_take_keys packs them: 5 is 1 + 4, Ctrl and Meta without Alt.
    keys.push_back(TypedKey{slot + 1, KeyModifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}});
  }
  return keys;
}

bool keys_waiting() { return page_keys_waiting() != 0; }

bool interrupted() { return page_interrupted() != 0; }

std::string replay() {
  // The size counts the null, so even an empty text gives one byte and a valid C string to return.
  std::vector<char> text(static_cast<std::size_t>(page_replay_size()));
  page_replay_text(text.data(), static_cast<int>(text.size()));
  return text.data();
}

bool written(const std::string& text, bool key) { return page_written(text.c_str(), key ? 1 : 0) != 0; }

void replayed() { page_replayed(); }

void write(const std::string& utf8) { page_write(utf8.c_str()); }

void screen_text(const std::string& utf8, bool graphics) { page_screen_text(utf8.c_str(), graphics ? 1 : 0); }

void surface(const std::string& utf8, int picture) { page_surface(utf8.c_str(), picture); }

void wait(int ms) { page_wait(ms); }

void pause() { page_pause(); }

}  // namespace symulacje::page
