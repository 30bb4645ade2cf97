#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/sources/key_parser.hpp"

namespace symulacje {
namespace {

Key ch(std::uint8_t c) { return Key{c, false}; }
Key ext(std::uint8_t scan) { return Key{scan, true}; }

std::vector<Key> keys_of(KeyParser& parser, Millis now) {
  std::vector<Key> out;
  while (const auto key = parser.next(now)) out.push_back(*key);
  return out;
}

// All keys of `bytes` arriving at once, read at the same moment and again
// after every wait has run out.
std::vector<Key> parse_all(const std::string& bytes) {
  KeyParser parser;
  parser.feed(bytes, 0);
  std::vector<Key> out = keys_of(parser, 0);
  for (const Key& k : keys_of(parser, 1000)) out.push_back(k);
  return out;
}

std::string describe(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += (k.extended ? "ext " : "") + std::to_string(k.code) + " ";
  return s;
}

TEST(TerminalKeys, EveryCommonEncodingGivesTheKeyItStandsFor) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const std::uint8_t F1 = scan_code::kF1;
  const Case cases[] = {
      // Plain text, Enter and Backspace.
      {"a1 ", {ch('a'), ch('1'), ch(' ')}},
      {"\r", {ch(13)}},
      {"\n", {ch(13)}},
      {"\r\n", {ch(13)}},
      {"\r\r", {ch(13), ch(13)}},
      {"\x7f", {ch(8)}},
      {"\x08", {ch(8)}},
      {"\t", {ch(9)}},
      // UTF-8 into code page 852; what it lacks is '?'; a stray byte is itself.
      {"\xC4\x85\xC5\x81\xC3\xB3\xC5\xBA", {ch(0xA5), ch(0x9D), ch(0xA2), ch(0xAB)}},
      {"\xE2\x82\xAC", {ch('?')}},
      {"\xFF", {ch(0xFF)}},
      // Cursor keys: CSI, SS3 (application mode), with modifiers, rxvt's.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
      {"\x1b[1;5A\x1b[1;2D\x1b[1;3:1C", {ext(72), ext(75), ext(77)}},
      {"\x1b[a\x1bOb", {ext(72), ext(80)}},
      // Home, End, Insert, Delete, PgUp, PgDn in their spellings.
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(71), ext(79), ext(71), ext(79)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(82), ext(83), ext(73), ext(81)}},
      {"\x1b[3;5~\x1b[2^\x1b[3$\x1b[5@", {ext(83), ext(82), ext(83), ext(73)}},
      // F1-F10: SS3, VT220, the Linux console, with modifiers.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(F1), ext(F1 + 1), ext(F1 + 2), ext(F1 + 3)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {ext(F1), ext(F1 + 1), ext(F1 + 2), ext(F1 + 3), ext(F1 + 4)}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {ext(F1 + 5), ext(F1 + 6), ext(F1 + 7), ext(F1 + 8), ext(F1 + 9)}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {ext(F1), ext(F1 + 1), ext(F1 + 2), ext(F1 + 3), ext(F1 + 4)}},
      {"\x1b[1;2P\x1b[15;5~\x1bO2Q", {ext(F1), ext(F1 + 4), ext(F1 + 1)}},
      {"\x1b[23~\x1b[24~", {ext(133), ext(134)}},
      {"\x1b[Z", {ext(15)}},
      // The keypad in application mode.
      {"\x1bOp\x1bOy\x1bOM\x1bOk", {ch('0'), ch('9'), ch(13), ch('+')}},
      // Alt with a key, and two Escapes.
      {"\x1bx", {ch(27), ch('x')}},
      {"\x1b\x1b[A", {ch(27), ext(72)}},
      // Sequences that are no key are dropped whole, keys around them kept.
      {"a\x1b[200~b\x1b[201~c", {ch('a'), ch('b'), ch('c')}},
      {"\x1b[?1;2cq", {ch('q')}},
      {"\x1b]11;rgb:0000/0000/0000\x07z", {ch('z')}},
      {"\x1bP1$r0m\x1b\\z", {ch('z')}},
      {"ab\x1b[Acd", {ch('a'), ch('b'), ext(72), ch('c'), ch('d')}},
  };
  for (const Case& c : cases) {
    const auto got = parse_all(c.bytes);
    EXPECT_EQ(got, c.keys) << "bytes " << ::testing::PrintToString(c.bytes) << " gave " << describe(got);
  }
}

TEST(TerminalKeys, ALoneEscapeIsAKeyOnlyOnceTheWaitIsOver) {
  KeyParser parser;
  parser.feed("\x1b", 100);
  EXPECT_EQ(parser.next(100), std::nullopt);
  EXPECT_EQ(parser.deadline(), 100 + KeyParser::kEscapeTimeout);
  EXPECT_EQ(parser.next(100 + KeyParser::kEscapeTimeout - 1), std::nullopt);
  EXPECT_EQ(parser.next(100 + KeyParser::kEscapeTimeout), ch(27));
  EXPECT_EQ(parser.next(1000), std::nullopt);
  EXPECT_EQ(parser.deadline(), std::nullopt);
}

TEST(TerminalKeys, ASequenceSplitAcrossReadsIsOneKey) {
  KeyParser parser;
  parser.feed("\x1b", 0);
  EXPECT_EQ(parser.next(10), std::nullopt);
  parser.feed("[", 20);
  EXPECT_EQ(parser.next(30), std::nullopt);
  // The wait runs from the latest bytes.
  EXPECT_EQ(parser.deadline(), 20 + KeyParser::kEscapeTimeout);
  parser.feed("1", 40);
  parser.feed("5~", 60);
  EXPECT_EQ(keys_of(parser, 60), std::vector<Key>{ext(scan_code::kF1 + 4)});

  parser.feed("\xC5", 100);
  EXPECT_EQ(parser.next(110), std::nullopt);
  parser.feed("\x81", 120);
  EXPECT_EQ(parser.next(120), ch(0x9D));
}

TEST(TerminalKeys, ASequenceCutShortGivesEscapeAndTheRestAsTyped) {
  KeyParser parser;
  parser.feed("\x1b[", 0);
  EXPECT_EQ(parser.next(KeyParser::kEscapeTimeout - 1), std::nullopt);
  EXPECT_EQ(keys_of(parser, KeyParser::kEscapeTimeout), (std::vector<Key>{ch(27), ch('[')}));

  parser.feed("\xC5", 200);  // half of a two-byte character, never finished
  EXPECT_EQ(keys_of(parser, 200 + KeyParser::kEscapeTimeout), std::vector<Key>{ch(0xC5)});
}

TEST(TerminalKeys, DeviceAttributesAnswerIsKeptForTheDeviceNotTyped) {
  KeyParser parser;
  parser.feed("x\x1b[?62;4;22cy", 0);
  EXPECT_EQ(keys_of(parser, 0), (std::vector<Key>{ch('x'), ch('y')}));
  EXPECT_EQ(parser.take_device_attributes(), (std::vector<int>{62, 4, 22}));
  EXPECT_EQ(parser.take_device_attributes(), std::nullopt);
}

TEST(TerminalKeys, HowTheBytesAreSplitIntoReadsChangesNothing) {
  // Streams of keys, sequences, replies and stray bytes, read whole and in
  // pieces of every size that arrive close enough together.
  const std::string pieces[] = {"a",      "\r\n",       "\x7f",     "\xC5\x81",   "\x1b[A",
                                "\x1bOP", "\x1b[15;2~", "\x1b[[C",  "\x1b[?1;2c", "\x1b]0;t\x07",
                                "\x1bx",  "\x1b[3$",    "\xE2\x82", "\xFF",       "\x1bP$q\x1b\\"};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 300; ++round) {
    std::string stream;
    for (int i = 0; i < 12; ++i) stream += pieces[next(std::size(pieces))];
    const std::vector<Key> whole = parse_all(stream);
    KeyParser parser;
    std::vector<Key> split;
    Millis now = 0;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t size = 1 + next(5);
      parser.feed(std::string_view(stream).substr(at, size), now);
      at += size;
      for (const Key& k : keys_of(parser, now)) split.push_back(k);
      now += 1;
    }
    for (const Key& k : keys_of(parser, now + 1000)) split.push_back(k);
    EXPECT_EQ(split, whole) << ::testing::PrintToString(stream);
  }
}

}  // namespace
}  // namespace symulacje
