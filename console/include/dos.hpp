// The console and graphics names the programs are written against.
//
// A program includes this header alone (no standard C headers), says
// `using namespace dos;` and calls clrscr, cprintf, cin, initgraph, ... as
// on the old machine. Everything lives in namespace dos so that nothing
// here clashes with the C library's printf, rand or time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/format_args.hpp"
#include "core/real.hpp"

namespace dos {

// ---------------------------------------------------------------------------
// 16-bit integers and reals
//
// The old machine's int is 16 bits and wraps silently. C++ promotes int16_t
// to int, so every sum and product is wrapped back explicitly with these.

constexpr std::int16_t wrap16(long long v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(v)));
}
constexpr std::int16_t add16(std::int16_t a, std::int16_t b) { return wrap16(static_cast<long long>(a) + b); }
constexpr std::int16_t sub16(std::int16_t a, std::int16_t b) { return wrap16(static_cast<long long>(a) - b); }
constexpr std::int16_t mul16(std::int16_t a, std::int16_t b) { return wrap16(static_cast<long long>(a) * b); }

// The real every expression is evaluated in: 64-bit significand, round to
// nearest even; x86-64's long double or the layer's own.
using extended = symulacje::Real;

// A real converted to an integer: truncated toward zero, low 16 bits kept.
// Only finite values have an integer; NaN and infinities give 0, so callers
// that may meet them test first.
inline std::int16_t trunc16(extended v) { return static_cast<std::int16_t>(symulacje::truncated_low16(v)); }

// Double-precision maths, so that programs need not include <cmath> (which
// would bring the C library's rand and time along). sqrt and isfinite sit in
// a loop's every pass (orbita's flight): as builtins they stay inline, where
// a call would cost more than the test and pass a real through memory.
// sin and cos are the layer's own, correctly rounded, so that every
// machine gets the same bits.
inline double sqrt(double v) { return __builtin_sqrt(v); }
double sin(double v);
double cos(double v);
inline bool isfinite(extended v) { return symulacje::finite(v); }

using symulacje::FormatArg;
using symulacje::ScanArg;

namespace detail {
int print_standard(const char* format, const FormatArg* args, std::size_t count);
int print_direct(const char* format, const FormatArg* args, std::size_t count);
int scan(const char* format, const ScanArg* args, std::size_t count);
}  // namespace detail

// ---------------------------------------------------------------------------
// Text console

void clrscr();
void window(int left, int top, int right, int bottom);
void textattr(int attribute);
void textcolor(int colour);
void gotoxy(int x, int y);
int wherex();
int wherey();

// Standard output: characters only, cells keep their attribute.
template <class... Args>
int printf(const char* format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return detail::print_standard(format, list, sizeof...(Args));
}
// Direct console output: characters and the current attribute, inside the window.
template <class... Args>
int cprintf(const char* format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return detail::print_direct(format, list, sizeof...(Args));
}
// Formatted read: %d into std::int16_t, %f into float, %lf into double,
// %s into a char array (never past its end). Returns the items stored, or
// -1 when the input ended before the first.
template <class... Args>
int scanf(const char* format, Args&&... args) {
  const ScanArg list[] = {ScanArg(args)..., ScanArg(static_cast<std::int16_t*>(nullptr))};
  return detail::scan(format, list, sizeof...(Args));
}

// Waits for one key without echo. A function or cursor key gives 0 first
// and its scan code on the next call. At the end of scripted input it
// returns -1 at once.
int getch();
// Whether a key is waiting (true at the end of scripted input too, since a
// read would not wait). Lets the device show a long drawing as it grows.
int kbhit();

// ---------------------------------------------------------------------------
// Streams

using symulacje::ios;

class OStream {
 public:
  OStream& operator<<(const char* text);
  OStream& operator<<(char c);
  OStream& operator<<(unsigned char c);
  OStream& operator<<(short v);
  OStream& operator<<(unsigned short v);
  OStream& operator<<(int v);
  OStream& operator<<(long v);
  OStream& operator<<(float v);
  OStream& operator<<(double v);
  OStream& operator<<(extended v);
  OStream& operator<<(OStream& (*manipulator)(OStream&)) { return manipulator(*this); }

  int precision(int p);
  int precision() const { return precision_; }
  long setf(long flags);
  long unsetf(long flags);
  long flags() const { return flags_; }
  OStream& flush();

 private:
  OStream& real(double v);
  int precision_ = 6;
  long flags_ = ios::skipws;
};

OStream& endl(OStream& os);
OStream& flush(OStream& os);

class IStream {
 public:
  IStream& operator>>(std::int16_t& v);
  IStream& operator>>(float& v);
  IStream& operator>>(double& v);
  IStream& operator>>(char& c);
  // One word; keeps what fits (N - 1 characters and the terminator) and
  // consumes the rest of the word.
  template <std::size_t N>
  IStream& operator>>(char (&array)[N]) {
    return word(array, N);
  }

  explicit operator bool() const { return !failed_; }
  bool operator!() const { return failed_; }
  bool fail() const { return failed_; }
  bool good() const { return !failed_ && !at_end_; }
  // True once a read has met the end of the input.
  bool eof() const { return at_end_; }
  void clear() {
    failed_ = false;
    at_end_ = false;
  }
  // Discards characters up to and including delim, at most count of them.
  IStream& ignore(long count = 1, int delim = -1);

 private:
  IStream& word(char* array, std::size_t capacity);
  template <class Read, class Store>
  IStream& number(Read read, Store store);
  bool failed_ = false;
  bool at_end_ = false;
};

extern OStream cout;
extern IStream cin;

// Ends the run when a prompt would ask again forever at the end of the
// input: one line on standard error, exit status 1.
[[noreturn]] void exit_at_end_of_input();
// The same when the reply is no number and stays unread, so that every
// later read meets it again.
[[noreturn]] void exit_at_reply_not_a_number();

// ---------------------------------------------------------------------------
// Random source and clock

int rand();
void srand(std::uint16_t seed);
int random(int n);
// Calendar time in whole seconds, 32 bits.
std::int32_t time(std::int32_t* out = nullptr);
std::int32_t time(std::nullptr_t);

// ---------------------------------------------------------------------------
// Graphics surface

constexpr int DETECT = 0;
// clang-format off
enum Colour { BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE, LIGHTGREEN,
              LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE };
// clang-format on

void initgraph(std::int16_t* driver, std::int16_t* mode, const char* driver_directory);
void closegraph();
void setcolor(int colour);
void setlinestyle(int style, unsigned pattern, int thickness);
void setfillstyle(int pattern, int colour);
void line(int x1, int y1, int x2, int y2);
void bar(int left, int top, int right, int bottom);
void outtextxy(int x, int y, const char* text);
void circle(int x, int y, int radius);
void putpixel(int x, int y, int colour);

// ---------------------------------------------------------------------------
// Other programs (for the symulacje menu; the old programs start none)

// Whether the console is shown to a person, in a terminal or a window,
// rather than run from a script. Reads only the settings (an invalid one
// ends the run as at start); opens nothing.
bool console_is_live();
// Runs the program at `path` (`name` its argv[0], no arguments, the same
// standard streams and environment, less this run's snapshot directory) and
// waits for it, with the terminal or window handed over to it meanwhile;
// the screen is drawn again after it.
// Returns its exit status (128 plus the signal's number when a signal ended
// it), or -1 when it could not be started.
int run_program(const char* path, const char* name);

}  // namespace dos
