// The text console, formatted print and read, keys, random source and clock
// under their old names.
#include <cstdint>

#include "core/format.hpp"
#include "core/scan.hpp"
#include "core/trig.hpp"
#include "dos.hpp"
#include "runtime/runtime.hpp"

namespace dos {

using symulacje::Runtime;

// Our own, correctly rounded: the C libraries differ in the last bit.
double sin(double v) { return symulacje::sine(v); }
double cos(double v) { return symulacje::cosine(v); }

void clrscr() {
  Runtime& r = Runtime::get();
  r.text().clear_window();
  // clear_window works on the text screen directly, past the Runtime's write calls, so the change
  // is announced here.
  r.text_changed();
}

void window(int left, int top, int right, int bottom) { Runtime::get().text().set_window(left, top, right, bottom); }

void textattr(int attribute) { Runtime::get().text().set_attribute(static_cast<std::uint8_t>(attribute)); }

void textcolor(int colour) {
  auto& text = Runtime::get().text();
  // The background bits (0x70) stay; the low four bits and bit 7 come from colour. Attribute 0x1E
  // with colour 4 gives 0x14, and with 0x84 gives 0x94.
  text.set_attribute(static_cast<std::uint8_t>((text.attribute() & 0x70) | (colour & 0x8F)));
}

void gotoxy(int x, int y) { Runtime::get().text().go_to(x, y); }
int wherex() {
  const auto& text = Runtime::get().text();
  // Columns count from 1 at the window's left edge: with that edge at 10, a cursor in column 12 is
  // at 3.
  return text.cursor_column() - text.window_left() + 1;
}
int wherey() {
  const auto& text = Runtime::get().text();
  return text.cursor_row() - text.window_top() + 1;
}

int getch() { return Runtime::get().get_key(); }

bool console_is_live() { return Runtime::would_be_live(); }
int run_program(const char* path, const char* name) { return Runtime::get().run_program(path, name); }
// Between the 0 of an extended key and its scan code this is 1 without asking the device, since
// get_key holds the code back.
int kbhit() { return Runtime::get().key_waiting() ? 1 : 0; }

int rand() { return Runtime::get().random().next(); }
void srand(std::uint16_t seed) { Runtime::get().random().seed(seed); }
int random(int n) { return Runtime::get().random().below(n); }
std::int32_t time(std::int32_t* out) {
  const std::int32_t now = Runtime::get().clock();
  if (out != nullptr) *out = now;
  return now;
}
// The cast picks the pointer overload; a bare nullptr would call this function again without end.
std::int32_t time(std::nullptr_t) { return time(static_cast<std::int32_t*>(nullptr)); }

void exit_at_end_of_input() { Runtime::get().exit_at_end_of_input(); }
void exit_at_reply_not_a_number() { Runtime::get().exit_at_reply_not_a_number(); }

namespace detail {

// count leaves out the filler element that printf adds to keep its array from being empty.
// Formatting is complete before the first byte is written, and the result counts bytes.
int print_standard(const char* format, const FormatArg* args, std::size_t count) {
  const std::string text = symulacje::format(format, args, count);
  Runtime::get().write_standard(text);
  return static_cast<int>(text.size());
}

int print_direct(const char* format, const FormatArg* args, std::size_t count) {
  const std::string text = symulacje::format(format, args, count);
  Runtime::get().write_direct(text);
  return static_cast<int>(text.size());
}

int scan(const char* format, const ScanArg* args, std::size_t count) {
  return symulacje::scan_format(Runtime::get().input(), format, args, count);
}

}  // namespace detail
}  // namespace dos
