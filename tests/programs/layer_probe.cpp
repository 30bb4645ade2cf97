// A small program over the layer for end-to-end checks of behaviour no
// single program shows whole. The scenario comes from LAYER_PROBE.
#include <cstdlib>
#include <cstring>

#include "dos.hpp"

namespace {

void streams() {
  std::int16_t a = -1, b = -1;
  float f = -1;
  char word[5] = "----";
  dos::cin >> a >> f >> word >> b;
  dos::printf("a=%d f=%.1f word=%s b=%d ok=%d eof=%d\n", a, f, word, b, dos::cin ? 1 : 0, dos::cin.eof() ? 1 : 0);
  std::int16_t later = -1;
  dos::cin >> later;
  dos::printf("later=%d\n", later);
}

void formatted_read() {
  std::int16_t a = -1, b = -1;
  double d = -1;
  const int first = dos::scanf("%d", &a);
  const int second = dos::scanf("%d", &b);
  const int third = dos::scanf("%lf", &d);
  dos::printf("%d %d %d a=%d b=%d d=%.3f\n", first, second, third, a, b, d);
}

void graphics_error() {
  dos::printf("before");
  dos::line(0, 0, 10, 10);
  dos::printf("never");
}

void graphics_text() {
  std::int16_t driver = dos::DETECT, mode = 0;
  dos::cout << "text";
  dos::initgraph(&driver, &mode, "c:\\kompilator\\grafika");
  dos::cout << "Hi";
  dos::getch();
  dos::clrscr();
  dos::getch();
  dos::closegraph();
  dos::getch();
}

void clock() { dos::printf("%ld\n", static_cast<long>(dos::time(nullptr))); }

void colours() {
  dos::textcolor(2);
  dos::clrscr();
  dos::cout << "green";
  dos::textattr(0x1E);
  dos::cprintf("\r\nyellow on blue");
  dos::getch();
}

// A key wait for every key typed, until the input ends.
void key_waits() {
  while (dos::getch() >= 0) {
  }
}

// Never reached: a limit the compiler cannot see through, so that the
// recursion below stays a recursion.
volatile int g_depth_limit = 1 << 30;

int deeper(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_depth_limit) return frame[0];
  return deeper(depth + 1) + frame[0];
}

// The screen taken, then a stack that overflows.
void stack_overflow() {
  dos::cprintf("deeper");
  dos::printf("%d", deeper(0));
}

// A picture whose every cell of a terminal's half blocks differs from its
// neighbours, so that each frame of it in a terminal is long; shown until a
// key.
void picture() {
  std::int16_t driver = dos::DETECT, mode = 0;
  dos::initgraph(&driver, &mode, "c:\\kompilator\\grafika");
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) dos::putpixel(x, y, (x / 8 + y / 10 * 7 + y / 5) % 16);
  dos::getch();
  dos::closegraph();
}

}  // namespace

int main() {
  const char* probe = std::getenv("LAYER_PROBE");
  if (probe == nullptr) return 3;
  if (!std::strcmp(probe, "streams"))
    streams();
  else if (!std::strcmp(probe, "scanf"))
    formatted_read();
  else if (!std::strcmp(probe, "graphics-error"))
    graphics_error();
  else if (!std::strcmp(probe, "graphics-text"))
    graphics_text();
  else if (!std::strcmp(probe, "clock"))
    clock();
  else if (!std::strcmp(probe, "colours"))
    colours();
  else if (!std::strcmp(probe, "key-waits"))
    key_waits();
  else if (!std::strcmp(probe, "stack-overflow"))
    stack_overflow();
  else if (!std::strcmp(probe, "picture"))
    picture();
  else
    return 3;
  return 0;
}
