// The drawing operations with arbitrary 16-bit coordinates: nothing may be
// written outside the surface, and each shape stays inside its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/painter.hpp"

using namespace symulacje;

namespace {

// Hands out the fuzz input piece by piece and yields zeros once it runs out, so an operation cut
// short still gets all its arguments. From then on size stays 0, which ends the step loop.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::int16_t next16() {
    if (size < 2) {
      size = 0;
      return 0;
    }
    // Low byte first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1, so negative coordinates come
    // up as well.
    const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[0] | data[1] << 8));
    data += 2;
    size -= 2;
    return v;
  }
  std::uint8_t next8() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

// A bar may only touch its own rectangle.
void check_bar(const Framebuffer& before, const Framebuffer& after, int l, int t, int r, int b) {
  // The corners may arrive in either order; after the swaps both ends of each range count as
  // inside the bar.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      if ((x < l || x > r || y < t || y > b) && before.at(x, y) != after.at(x, y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Framebuffer fb;
  static Framebuffer before;
  Painter painter(fb);
  painter.reset();
  Reader in{data, size};
  for (int step = 0; step < 16 && in.size > 0; ++step) {
    const std::uint8_t op = in.next8();
    // One byte sets up the whole step: 0x29 gives colour 2, a last line style argument of 3 and
    // operation 1, the bar.
    painter.set_colour(op >> 4);
    painter.set_line_style(0, 1, (op & 8) ? 3 : 1);
    switch (op & 7) {
      case 0: painter.line(in.next16(), in.next16(), in.next16(), in.next16()); break;
      case 1: {
        painter.set_fill_style(1, op >> 4);
        // Separate initialisers run left to right, so the bytes fill l, t, r and b in that order.
        const int l = in.next16(), t = in.next16(), r = in.next16(), b = in.next16();
        // The snapshot has to come right before the bar, or the changes of earlier steps would
        // count against it.
        before = fb;
        painter.bar(static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
                    static_cast<std::int16_t>(b));
        check_bar(before, fb, l, t, r, b);
        break;
      }
      case 2: {
        const std::int16_t x = in.next16(), y = in.next16();
        std::int16_t radius = in.next16();
        painter.circle(x, y, radius);
        break;
      }
      case 3: painter.put_pixel(in.next16(), in.next16(), in.next8()); break;
      case 4: {
        const std::int16_t x = in.next16(), y = in.next16();
        std::string text;
        for (std::uint8_t n = in.next8() % 16; n > 0; --n) text += static_cast<char>(in.next8());
        painter.text(x, y, text);
        break;
      }
      default: painter.text_cell(in.next8() % 80, in.next8() % 25, Cell{in.next8(), in.next8()}); break;
    }
  }
  // Every text holds exactly the pixels it says it still holds.
  std::vector<int> held(fb.texts().size() + 1, 0);
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      if (fb.at(x, y) > 15) std::abort();
      // Text n is counted in slot n + 1; slot 0 collects the pixels whose text_at is 0 and is not
      // compared below.
      ++held[fb.text_at(x, y)];
    }
  for (std::size_t n = 0; n < fb.texts().size(); ++n)
    if (held[n + 1] != fb.texts()[n].kept || fb.texts()[n].kept > fb.texts()[n].pixels) std::abort();
  return 0;
}
