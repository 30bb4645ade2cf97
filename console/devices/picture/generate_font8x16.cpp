// Build tool: writes the 8x16 text font table as C++ source.
//
//   generate_font8x16 OUTPUT.cpp FONT.psf.gz [MORE.psf.gz ...]
//
// Each code page 852 byte takes the glyph of the character it shows from
// the first font that draws that character with a glyph of its own. Small
// fonts stand in for characters they lack with a glyph of another (the
// double box lines drawn as single ones), so a glyph shared with another
// character code page 852 shows comes only when no font has better. A byte
// no font draws takes the layer's own 8x8 glyph doubled in height, so every
// byte shows something.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/cp852.hpp"
#include "core/font8x8.hpp"
#include "devices/picture/font8x16.hpp"
#include "devices/picture/psf_font.hpp"

namespace {

bool read_gzip(const char* path, std::string& out) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  const bool ok = n == 0;
  gzclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace symulacje;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp FONT.psf.gz...\n", argv[0]);
    return 2;
  }
  std::vector<PsfFont> fonts;
  std::string names;
  for (int i = 2; i < argc; ++i) {
    std::string data, error;
    if (!read_gzip(argv[i], data)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    auto font = parse_psf(data, error);
    if (!font) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[i], error.c_str());
      return 1;
    }
    if (font->width != 8 || font->height != 16) {
      std::fprintf(stderr, "%s: %s: an 8x16 font is needed, not %dx%d\n", argv[0], argv[i], font->width, font->height);
      return 1;
    }
    fonts.push_back(std::move(*font));
    const std::string path = argv[i];
    names += (names.empty() ? "" : ", ") + path.substr(path.find_last_of('/') + 1);
  }

  // How many of the characters code page 852 shows each glyph of each font stands for.
  std::vector<char32_t> shown_characters;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = cp852_glyph(static_cast<std::uint8_t>(byte));
    if (std::find(shown_characters.begin(), shown_characters.end(), c) == shown_characters.end())
      shown_characters.push_back(c);
  }
  std::vector<std::map<std::size_t, int>> uses(fonts.size());
  for (std::size_t f = 0; f < fonts.size(); ++f)
    for (char32_t c : shown_characters)
      if (const auto it = fonts[f].glyph_of.find(c); it != fonts[f].glyph_of.end()) ++uses[f][it->second];
  const auto glyph_for = [&](char32_t c) -> const std::vector<std::uint8_t>* {
    for (bool own : {true, false})
      for (std::size_t f = 0; f < fonts.size(); ++f)
        if (const auto it = fonts[f].glyph_of.find(c); it != fonts[f].glyph_of.end())
          if (!own || uses[f][it->second] == 1) return &fonts[f].glyphs[it->second];
    return nullptr;
  };

  std::string out = "// Generated at build time from " + names + "; do not edit.\n";
  out += "#include \"devices/picture/font8x16.hpp\"\n\nnamespace symulacje {\nnamespace {\n\n";
  out += "constexpr std::array<Glyph8x16, 256> kGlyphs = {{\n";
  std::string doubled;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t shown = cp852_glyph(static_cast<std::uint8_t>(byte));
    Glyph8x16 rows{};
    const std::vector<std::uint8_t>* found = glyph_for(shown);
    if (found != nullptr) {
      for (std::size_t y = 0; y < 16; ++y) rows[y] = (*found)[y];
    } else {
      const Glyph8x8& small = glyph8x8(static_cast<std::uint8_t>(byte));
      for (std::size_t y = 0; y < 16; ++y) rows[y] = small[y / 2];
      char note[16];
      std::snprintf(note, sizeof note, " %02X", byte);
      doubled += note;
    }
    char line[128];
    int at = std::snprintf(line, sizeof line, "    {{");
    for (std::size_t y = 0; y < 16; ++y)
      at +=
          std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "0x%02X%s", rows[y], y < 15 ? ", " : "");
    std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "}},  // %02X U+%04X\n", byte,
                  static_cast<unsigned>(shown));
    out += line;
  }
  out += "}};\n\n";
  if (!doubled.empty()) out += "// Drawn from the 8x8 font, doubled:" + doubled + "\n\n";
  out +=
      "}  // namespace\n\nconst Glyph8x16& glyph8x16(std::uint8_t ch) { return kGlyphs[ch]; }\n\n}  // namespace "
      "symulacje\n";

  // Written whole or not at all, so an interrupted build leaves no half table.
  const std::string temporary = std::string(argv[1]) + ".part";
  {
    std::ofstream file(temporary, std::ios::binary);
    file << out;
    if (!file) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
