// The text console, formatted print and read, keys, random source and clock
// under their old names.
#include <cmath>
#include <cstdint>

#include "core/format.hpp"
#include "core/scan.hpp"
#include "dos.hpp"
#include "runtime/runtime.hpp"

namespace dos {

using symulacje::Runtime;

std::int16_t detail::trunc16_wide(long double v) {
  if (!std::isfinite(v)) return 0;
  const long double whole = std::trunc(v);
  // fmod keeps the exact low part of any magnitude; 2^16 divides evenly.
  long double low = std::fmod(whole, 65536.0L);
  if (low < 0) low += 65536.0L;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(low)));
}

double sin(double v) { return std::sin(v); }
double cos(double v) { return std::cos(v); }

void clrscr() {
  Runtime& r = Runtime::get();
  r.text().clear_window();
  r.text_changed();
}

void window(int left, int top, int right, int bottom) { Runtime::get().text().set_window(left, top, right, bottom); }

void textattr(int attribute) { Runtime::get().text().set_attribute(static_cast<std::uint8_t>(attribute)); }

void textcolor(int colour) {
  auto& text = Runtime::get().text();
  text.set_attribute(static_cast<std::uint8_t>((text.attribute() & 0x70) | (colour & 0x8F)));
}

void gotoxy(int x, int y) { Runtime::get().text().go_to(x, y); }
int wherex() {
  const auto& text = Runtime::get().text();
  return text.cursor_column() - text.window_left() + 1;
}
int wherey() {
  const auto& text = Runtime::get().text();
  return text.cursor_row() - text.window_top() + 1;
}

int getch() { return Runtime::get().get_key(); }
int kbhit() { return Runtime::get().key_waiting() ? 1 : 0; }

int rand() { return Runtime::get().random().next(); }
void srand(std::uint16_t seed) { Runtime::get().random().seed(seed); }
int random(int n) { return Runtime::get().random().below(n); }
std::int32_t time(std::int32_t* out) {
  const std::int32_t now = Runtime::get().clock();
  if (out != nullptr) *out = now;
  return now;
}
std::int32_t time(std::nullptr_t) { return time(static_cast<std::int32_t*>(nullptr)); }

void exit_at_end_of_input() { Runtime::get().exit_at_end_of_input(); }

namespace detail {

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
  using symulacje::ScanStatus;
  symulacje::LineInput& in = Runtime::get().input();
  int stored = 0;
  std::size_t next = 0;
  const auto ended = [&] { return stored == 0 ? -1 : stored; };
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\n') {
      in.skip_white_space();
      continue;
    }
    if (c != '%' || p[1] == '%') {
      if (c == '%') ++p;
      if (!in.skip_white_space() && stored == 0) return -1;
      if (in.peek() != static_cast<unsigned char>(*p)) return stored;
      in.get();
      continue;
    }
    ++p;
    bool wide = false;
    while (*p == 'l' || *p == 'L' || *p == 'h') wide = wide || *p++ != 'h';
    if (next >= count) return stored;
    const ScanArg& arg = args[next++];
    switch (*p) {
      case 'd':
      case 'i':
      case 'u': {
        if (arg.kind != ScanArg::Kind::Int16) return stored;
        const auto r = symulacje::scan_int16(in);
        if (r.status == ScanStatus::End) return ended();
        if (r.status == ScanStatus::NoMatch) return stored;
        *static_cast<std::int16_t*>(arg.target) = r.value;
        break;
      }
      case 'f':
      case 'e':
      case 'g': {
        const auto r = symulacje::scan_real(in);
        if (r.status == ScanStatus::End) return ended();
        if (r.status == ScanStatus::NoMatch) return stored;
        if (arg.kind == ScanArg::Kind::Float && !wide)
          *static_cast<float*>(arg.target) = symulacje::to_float_saturated(r.value);
        else if (arg.kind == ScanArg::Kind::Double && wide)
          *static_cast<double*>(arg.target) = symulacje::to_double_saturated(r.value);
        else
          return stored;
        break;
      }
      case 's': {
        if (arg.kind != ScanArg::Kind::Text) return stored;
        if (symulacje::scan_word(in, static_cast<char*>(arg.target), arg.capacity) == ScanStatus::End) return ended();
        break;
      }
      default: return stored;
    }
    ++stored;
    if (*p == '\0') break;
  }
  return stored;
}

}  // namespace detail
}  // namespace dos
