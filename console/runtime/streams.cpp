// cout and cin.
#include <string>

#include "core/format.hpp"
#include "core/scan.hpp"
#include "dos.hpp"
#include "runtime/runtime.hpp"

namespace dos {

using symulacje::Runtime;
using symulacje::ScanStatus;

OStream cout;
IStream cin;

OStream& OStream::operator<<(const char* text) {
  if (text != nullptr) Runtime::get().write_standard(text);
  return *this;
}
OStream& OStream::operator<<(char c) {
  Runtime::get().write_standard(std::string_view(&c, 1));
  return *this;
}
OStream& OStream::operator<<(unsigned char c) { return *this << static_cast<char>(c); }
// The old int is 16 bits: whatever integer reaches the stream shows as one.
OStream& OStream::operator<<(short v) {
  Runtime::get().write_standard(std::to_string(v));
  return *this;
}
OStream& OStream::operator<<(unsigned short v) {
  Runtime::get().write_standard(std::to_string(v));
  return *this;
}
OStream& OStream::operator<<(int v) { return *this << static_cast<short>(wrap16(v)); }
OStream& OStream::operator<<(long v) {
  Runtime::get().write_standard(std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(v))));
  return *this;
}
OStream& OStream::real(double v) {
  Runtime::get().write_standard(symulacje::format_real(v, flags_, precision_));
  return *this;
}
OStream& OStream::operator<<(float v) { return real(v); }
OStream& OStream::operator<<(double v) { return real(v); }
OStream& OStream::operator<<(extended v) { return real(static_cast<double>(v)); }

int OStream::precision(int p) {
  const int old = precision_;
  precision_ = p;
  return old;
}
long OStream::setf(long flags) {
  const long old = flags_;
  flags_ |= flags;
  return old;
}
long OStream::unsetf(long flags) {
  const long old = flags_;
  flags_ &= ~flags;
  return old;
}
// Output reaches the screen as it is written; nothing waits in a buffer.
OStream& OStream::flush() { return *this; }

OStream& endl(OStream& os) { return os << '\n'; }
OStream& flush(OStream& os) { return os.flush(); }

// One numeric read: stored when a number is there, otherwise the stream
// fails and stays failed, storing nothing from then on.
template <class Read, class Store>
IStream& IStream::number(Read read, Store store) {
  if (failed_) return *this;
  const auto r = read(Runtime::get().input());
  if (r.status == ScanStatus::Stored) {
    store(r.value);
  } else {
    failed_ = true;
    at_end_ = r.status == ScanStatus::End;
  }
  return *this;
}

// The reads are called, not passed by address: taking a function's address
// does not complete its return type (Scanned<T> is a template), and a
// WebAssembly call through a pointer to a function of an incomplete type
// meets a signature that does not match and traps.
const auto read_int16 = [](symulacje::LineInput& in) { return symulacje::scan_int16(in); };
const auto read_real = [](symulacje::LineInput& in) { return symulacje::scan_real(in); };

IStream& IStream::operator>>(std::int16_t& v) {
  return number(read_int16, [&](std::int16_t value) { v = value; });
}

IStream& IStream::operator>>(float& v) {
  return number(read_real, [&](extended value) { v = symulacje::to_float_saturated(value); });
}

IStream& IStream::operator>>(double& v) {
  return number(read_real, [&](extended value) { v = symulacje::to_double_saturated(value); });
}

IStream& IStream::operator>>(char& c) {
  if (failed_) return *this;
  symulacje::LineInput& in = Runtime::get().input();
  if (!in.skip_white_space()) {
    failed_ = at_end_ = true;
    return *this;
  }
  c = static_cast<char>(in.get());
  return *this;
}

IStream& IStream::word(char* array, std::size_t capacity) {
  if (failed_) return *this;
  if (symulacje::scan_word(Runtime::get().input(), array, capacity) == ScanStatus::End) failed_ = at_end_ = true;
  return *this;
}

IStream& IStream::ignore(long count, int delim) {
  symulacje::LineInput& in = Runtime::get().input();
  for (long i = 0; i < count; ++i) {
    const int c = in.get();
    if (c < 0) {
      at_end_ = true;
      break;
    }
    if (c == delim) break;
  }
  return *this;
}

}  // namespace dos
