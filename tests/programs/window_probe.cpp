// A small program for the window device's end-to-end checks: a picture in
// every colour, the key codes a window delivers, a blinking cell. The
// scenario comes from WINDOW_PROBE.
#include <cstdlib>
#include <cstring>

#include "dos.hpp"

namespace {

// Sixteen bars, one per colour, over a one-pixel checkerboard that any
// smoothing of the scaled picture would smear.
void colours() {
  std::int16_t driver = dos::DETECT, mode = 0;
  dos::initgraph(&driver, &mode, "c:\\kompilator\\grafika");
  for (int c = 0; c < 16; ++c) {
    dos::setfillstyle(1, c);
    dos::bar(40 * c, 0, 40 * c + 39, 239);
  }
  for (int y = 240; y < 480; ++y)
    for (int x = (y & 1); x < 640; x += 2) dos::putpixel(x, y, 15);
  dos::getch();
  dos::closegraph();
  dos::textattr(0x1E);
  dos::cprintf("tekst");
  dos::getch();
}

// Prints the code of every key, up to Escape.
void keys() {
  dos::cprintf("klawisze:");
  for (;;) {
    const int code = dos::getch();
    dos::cprintf(" %d", code);
    if (code == 27 || code < 0) break;
  }
}

void blink() {
  dos::textattr(0x8E);
  dos::cprintf("MIGA");
  dos::textattr(0x0A);
  dos::cprintf(" stale");
  dos::getch();
}

}  // namespace

int main() {
  const char* probe = std::getenv("WINDOW_PROBE");
  if (probe == nullptr) return 3;
  if (!std::strcmp(probe, "colours"))
    colours();
  else if (!std::strcmp(probe, "keys"))
    keys();
  else if (!std::strcmp(probe, "blink"))
    blink();
  else
    return 3;
  return 0;
}
