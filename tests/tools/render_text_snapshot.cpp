// Renders a text snapshot (NNN.txt with NNN.attr) as the window and the page
// draw that screen, in the 8x16 font, to a 640x400 indexed PNG:
//
//   render_text_snapshot SNAPSHOT OUTPUT.png [--cursor=COLUMN,ROW] [--blink-hidden]
//
// SNAPSHOT is the path without its extension ("shots/002"). Without
// --cursor no cursor is drawn (a screen left standing after its run);
// COLUMN and ROW count from 0.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "devices/picture/text_picture.hpp"
#include "devices/platform/png_encoder.hpp"
#include "support/text_snapshot.hpp"

namespace {

bool read(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace symulacje;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SNAPSHOT OUTPUT.png [--cursor=COLUMN,ROW] [--blink-hidden]\n", argv[0]);
    return 2;
  }
  std::optional<CellPosition> cursor;
  bool blink_visible = true;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    CellPosition at;
    if (std::sscanf(option.c_str(), "--cursor=%d,%d", &at.column, &at.row) == 2) {
      cursor = at;
    } else if (option == "--blink-hidden") {
      blink_visible = false;
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], option.c_str());
      return 2;
    }
  }
  std::string text, attributes, error;
  if (!read(std::string(argv[1]) + ".txt", text) || !read(std::string(argv[1]) + ".attr", attributes)) {
    std::fprintf(stderr, "%s: cannot read %s.txt and %s.attr\n", argv[0], argv[1], argv[1]);
    return 1;
  }
  const auto cells = testing::parse_text_snapshot(text, attributes, error);
  if (!cells) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
    return 1;
  }
  const auto picture = std::make_unique<TextPicture>();
  picture->draw(*cells, blink_visible, cursor);
  try {
    std::ofstream out(argv[2], std::ios::binary);
    out << encode_png(picture->data(), TextPicture::kWidth, TextPicture::kHeight);
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
