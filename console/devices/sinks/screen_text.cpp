/*
 * Turns either kind of screen into UTF-8 lines, and the surface's pixels into one number. The two
 * surface functions share texts_as_lines and differ only in whether console texts are let in.
 * Nothing is remembered between calls, so a caller detects change by keeping the last result and
 * comparing.
 */
#include "devices/sinks/screen_text.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "core/cp852.hpp"
#include "devices/sinks/snapshots.hpp"

namespace symulacje {

std::string screen_text(const TextScreen& screen) {
  const std::string snapshot = text_snapshot(screen);
  std::string out;
  std::size_t start = 0;
  while (start < snapshot.size()) {
    // The snapshot ends every row with a newline, so the search always finds one and start moves
    // forward.
    const std::size_t end = snapshot.find('\n', start);
    std::string_view line(snapshot.data() + start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    out.append(line);
    out += '\n';
    start = end + 1;
  }
  while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  // A blank screen is still one newline here, since the loop above needs two to remove one.
  return out == "\n" ? std::string() : out;
}

namespace {

std::string texts_as_lines(const Framebuffer& surface, bool console_too) {
  // The map's order by height puts the lines top to bottom.
  std::map<int, std::vector<const SurfaceText*>> lines;
  for (const SurfaceText& t : surface.texts())
    if (t.kept > 0 && (console_too || t.source == TextSource::Graphics)) lines[t.y].push_back(&t);
  std::string out;
  for (auto& [y, texts] : lines) {
    std::sort(texts.begin(), texts.end(), [](const SurfaceText* a, const SurfaceText* b) { return a->x < b->x; });
    std::string line;
    int end = 0;
    for (const SurfaceText* t : texts) {
      // Blanks inside a text stay single; a text is parted from the one
      // before it unless the two nearly touch (the chart's P and its digit,
      // two pixels apart).
      const std::string text = cp852_to_utf8(t->text);
      // After a two-character text at x 100, end is 116: a text at 118 is joined, one at 120 gets
      // a blank.
      if (!line.empty() && t->x >= end + 4 && line.back() != ' ') line += ' ';
      // Going byte by byte is sound, as no byte of a longer UTF-8 sequence equals a blank. Leading
      // blanks are dropped and runs become one.
      for (char c : text)
        if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
      // Counts the code page's bytes, one for each character 8 pixels wide; the UTF-8 text can be
      // longer.
      end = t->x + 8 * static_cast<int>(t->text.size());
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string surface_text(const Framebuffer& surface) { return texts_as_lines(surface, true); }

std::string drawn_text(const Framebuffer& surface) { return texts_as_lines(surface, false); }

std::uint64_t drawing_signature(const Framebuffer& surface) {
  // FNV-1a over the pixels row by row.
  std::uint64_t hash = 14695981039346656037ull;
  const std::uint8_t* pixels = surface.data();
  const auto& texts = surface.texts();
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x, ++pixels) {
      const std::uint16_t owner = surface.text_at(x, y);
      // Owners count from one, so kNoText must be ruled out before subtracting.
      const bool console = owner != Framebuffer::kNoText && texts[owner - 1u].source == TextSource::Console;
      // A console pixel still takes its step in the hash, as colour 0, so the pixels after it keep
      // their positions.
      hash = (hash ^ (console ? 0u : *pixels)) * 1099511628211ull;
    }
  return hash;
}

}  // namespace symulacje
