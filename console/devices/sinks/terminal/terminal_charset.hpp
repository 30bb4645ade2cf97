// The character set the terminal speaks, as the locale says: UTF-8, or a
// set of its own such as ISO-8859-2, or plain ASCII. Characters the set
// lacks are sent as their base letters or ASCII look-alikes (s for ś, + for
// a box corner), never as bytes the terminal would read as controls.
#pragma once

#include <array>
#include <string>
#include <unordered_map>

namespace symulacje {

class TerminalCharset {
 public:
  // The character set of the user's locale (LC_ALL, LC_CTYPE or LANG);
  // the process's own locale is as it was afterwards.
  static TerminalCharset from_locale();

  // A set by its name as the C library knows it ("UTF-8", "ISO-8859-2",
  // "ANSI_X3.4-1968"); one it does not know is taken as ASCII.
  explicit TerminalCharset(const std::string& name = "UTF-8");

  const std::string& name() const { return name_; }
  bool utf8() const { return utf8_; }
  // Whether a character the screen shows can be sent as itself.
  bool has(char32_t glyph) const;
  // The bytes that show a character of the screen.
  void append(std::string& out, char32_t glyph) const;
  // The characters typed bytes 0x80 to 0xFF stand for in a set of single
  // bytes; 0 for each in UTF-8 and ASCII, and for bytes that stand for none
  // (a terminal in an ASCII locale may still type UTF-8).
  const std::array<char32_t, 128>& typed_bytes() const { return typed_; }

 private:
  std::string name_;
  bool utf8_ = true;
  // What each character the screen can show is sent as, and whether as
  // itself, when the set is not UTF-8.
  std::unordered_map<char32_t, std::pair<std::string, bool>> sent_;
  std::array<char32_t, 128> typed_{};  // bytes 0x80 to 0xFF; 0 for none
};

// The ASCII look-alike of a character the screen shows, one character as a
// cell is one column: a letter's base letter, a box's corners and lines as
// + - = |, the pictures of the control bytes as o < > ^ v and the like;
// '?' for a character the screen never shows.
std::string ascii_look_alike(char32_t glyph);

}  // namespace symulacje
