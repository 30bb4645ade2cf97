/*
 * Feeds raw bytes to the key decoder directly, and through real pipes to a headless device, then
 * compares the keys and the transcript that come out. The device tests write into one pipe as the
 * typist would and read the other as the reader of the transcript. Closing the typing end is what
 * stands for the end of input.
 */
#include "devices/sources/piped_keys.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "devices/headless_device.hpp"

namespace symulacje {
namespace {

std::vector<Key> decode(std::string_view bytes) {
  // Passing true to next says that no more bytes will come, so a sequence left unfinished is given
  // out and not held back.
  Utf8KeyDecoder d;
  d.feed(bytes);
  std::vector<Key> keys;
  while (auto k = d.next(true)) keys.push_back(*k);
  return keys;
}

Key k(std::uint8_t code) { return Key{code, false}; }

TEST(Utf8KeyDecoder, OneKeyPerCharacterAsItsCodePage852Byte) {
  struct Case {
    std::string in;
    std::vector<Key> keys;
  };
  // Characters outside the code page become a question mark, while bytes that are not valid UTF-8
  // pass through as they are. Each of \n, \r and \r\n gives one 13, but \n\r gives two.
  const Case cases[] = {
      {"a1", {k('a'), k('1')}},
      {"ó\xC5\x82", {k(0xA2), k(0x88)}},
      {"€ñ", {k('?'), k('?')}},
      {"\xFF\xFE", {k(0xFF), k(0xFE)}},
      {"\xC3x", {k(0xC3), k('x')}},
      {"\xC3", {k(0xC3)}},
      {"a\nb\rc\r\nd\n\r", {k('a'), k(13), k('b'), k(13), k('c'), k(13), k('d'), k(13), k(13)}},
      {"\r\r\n", {k(13), k(13)}},
      {std::string("\0\x08\x1b", 3), {k(0), k(8), k(27)}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.in), c.keys) << c.in;
}

TEST(Utf8KeyDecoder, ACharacterSplitAcrossReadsWaitsForItsRest) {
  Utf8KeyDecoder d;
  d.feed("\xC5");
  // Here more input may follow, so the lone first byte of ł is kept and no key is reported.
  EXPECT_FALSE(d.next(false).has_value());
  d.feed("\x82");
  EXPECT_EQ(d.next(false), k(0x88));
}

struct Pipes {
  int in[2];
  int out[2];
  Pipes() {
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
  }
  ~Pipes() {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
  }
  std::string drain() {
    ::close(out[1]);
    // The write end is closed so that reading can reach its end, and the copy of the read end
    // leaves the destructor a descriptor to close.
    out[1] = ::dup(out[0]);
    std::string s;
    char b[256];
    for (ssize_t n; (n = ::read(out[0], b, sizeof b)) > 0;) {
      s.append(b, static_cast<std::size_t>(n));
      if (n < static_cast<ssize_t>(sizeof b)) break;
    }
    return s;
  }
};

TEST(HeadlessDevice, KeysReadyOnlyWhenTypedOrAtTheEnd) {
  Pipes p;
  const auto headless = make_headless_device(p.in[0], p.out[1]);
  Device& device = *headless;
  EXPECT_FALSE(device.key_ready());
  ASSERT_EQ(::write(p.in[1], "x", 1), 1);
  EXPECT_TRUE(device.key_ready());
  EXPECT_EQ(device.read_key(), k('x'));
  EXPECT_FALSE(device.key_ready());
  ::close(p.in[1]);
  p.in[1] = ::dup(p.in[0]);
  // At the end of input the device counts as ready although no key is left; the read that follows
  // then returns nothing.
  EXPECT_TRUE(device.key_ready());
  EXPECT_FALSE(device.read_key().has_value());
}

TEST(HeadlessDevice, TranscriptIsUtf8InTheOrderWrittenAndShownBeforeAKeyRead) {
  Pipes p;
  const auto device = make_headless_device(p.in[0], p.out[1]);
  // The bytes are code page 852: 0xA2 must come out as ó and 0xC9 as ╔.
  device->text_written("kt\xA2rej\t\r\n");
  device->text_written("\xC9");
  ::close(p.in[1]);
  p.in[1] = ::dup(p.in[0]);
  device->present();
  device->read_key();
  EXPECT_EQ(p.drain(), "której\t\r\n╔");
}

}  // namespace
}  // namespace symulacje
