// The graphics surface under its old names.
#include "dos.hpp"
#include "runtime/runtime.hpp"

namespace dos {

using symulacje::Runtime;

void initgraph(std::int16_t* driver, std::int16_t* mode, const char* /*driver_directory*/) {
  // There are no driver files: the directory names nothing to load.
  Runtime& r = Runtime::get();
  r.open_graphics();
  // The driver and mode asked for are not read: both are only written, and either may be null.
  if (r.graphics_open()) {
    if (driver != nullptr) *driver = 9;  // VGA
    if (mode != nullptr) *mode = 2;      // 640x480, 16 colours
  } else if (driver != nullptr) {
    *driver = -2;  // no adapter found
  }
}

void closegraph() { Runtime::get().close_graphics(); }

// painter() ends the run with an error message when the surface is closed, so the drawing calls
// here need no check of their own.
void setcolor(int colour) { Runtime::get().painter().set_colour(colour); }
void setlinestyle(int style, unsigned pattern, int thickness) {
  Runtime::get().painter().set_line_style(style, pattern, thickness);
}
void setfillstyle(int pattern, int colour) { Runtime::get().painter().set_fill_style(pattern, colour); }

void line(int x1, int y1, int x2, int y2) {
  // Coordinates wrap to 16 bits before painting, so 40000 becomes -25536.
  Runtime::get().painter().line(wrap16(x1), wrap16(y1), wrap16(x2), wrap16(y2));
}
void bar(int left, int top, int right, int bottom) {
  Runtime::get().painter().bar(wrap16(left), wrap16(top), wrap16(right), wrap16(bottom));
}
void outtextxy(int x, int y, const char* text) {
  // Tested before painter(), so a null text draws nothing and does not end the run even with the
  // surface closed.
  if (text == nullptr) return;
  Runtime::get().painter().text(wrap16(x), wrap16(y), text);
}
void circle(int x, int y, int radius) { Runtime::get().painter().circle(wrap16(x), wrap16(y), wrap16(radius)); }
void putpixel(int x, int y, int colour) { Runtime::get().painter().put_pixel(wrap16(x), wrap16(y), colour); }

}  // namespace dos
