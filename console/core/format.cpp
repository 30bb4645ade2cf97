/*
 * Builds text from printf-style patterns and single reals. format walks the pattern once, rebuilds
 * each conversion as a directive of its own, narrows integer arguments to 16 or 32 bits, and
 * leaves the conversion itself to append_conversion. Arguments are taken strictly left to right,
 * so a * for a width or precision uses one up before the value does. format_real derives its
 * directive from stream flags and shares that last step.
 */
#include "core/format.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace symulacje {
namespace {

// One conversion run through the C library, which is exact for reals.
template <class T>
void append_conversion(std::string& out, const std::string& directive, T value) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
  if (n < 0) return;
  // n is the full length without the terminator, so 512 already means a cut result. %.256f of
  // 1e308 needs 309 + 1 + 256 = 566 characters and takes the second pass.
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), directive.c_str(), value);
  out.append(big.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string format(const char* fmt, const FormatArg* args, std::size_t count) {
  std::string out;
  if (fmt == nullptr) return out;
  std::size_t next = 0;
  const auto take = [&]() -> FormatArg {
    if (next < count) return args[next++];
    ++next;
    return FormatArg(0);
  };
  const auto as_integer = [](const FormatArg& a) -> long long {
    return a.kind == FormatArg::Kind::Floating ? static_cast<long long>(a.real) : a.integer;
  };
  const auto as_real = [](const FormatArg& a) -> double { return a.kind == FormatArg::Kind::Floating ? a.real : 0.0; };

  for (const char* p = fmt; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      continue;
    }
    std::string directive = "%";
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) directive += *p++;
    // Widths and precisions are capped so that no conversion grows unbounded.
    const auto number = [&](int cap) {
      if (*p == '*') {
        ++p;
        long long v = as_integer(take());
        if (v > cap) v = cap;
        if (v < -cap) v = -cap;
        // A negative width reads as the left-justify flag and a size: -5 gives %-5.
        directive += std::to_string(v);
        return;
      }
      // Capping after each digit keeps a long run of digits from overflowing: 9999 goes 9, 99,
      // 256, 256.
      int v = 0;
      while (*p >= '0' && *p <= '9') v = std::min(v * 10 + (*p++ - '0'), cap);
      // A width of 0 is left out, but after a dot it is written: %.f becomes %.0f.
      if (v > 0 || directive.back() == '.') directive += std::to_string(v);
    };
    number(256);
    if (*p == '.') {
      directive += *p++;
      number(256);
    }
    // The size letter stays out of the directive. Reals are passed as double, and an L would make
    // snprintf read a long double.
    enum class Size { Short, Normal, Long, LongDouble } size = Size::Normal;
    if (*p == 'h') {
      size = Size::Short;
      ++p;
    } else if (*p == 'l') {
      size = Size::Long;
      ++p;
    } else if (*p == 'L') {
      size = Size::LongDouble;
      ++p;
    }
    const char conversion = *p;
    switch (conversion) {
      case 'd':
      case 'i': {
        const long long v = as_integer(take());
        // %d of 40000 keeps the low 16 bits and prints -25536; %ld prints 40000.
        const long value = size == Size::Long ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                              : static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
        append_conversion(out, directive + "ld", value);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        const long long v = as_integer(take());
        const unsigned long value = size == Size::Long ? static_cast<std::uint32_t>(v) : static_cast<std::uint16_t>(v);
        append_conversion(out, directive + "l" + conversion, value);
        break;
      }
      case 'c':
        append_conversion(out, directive + "c", static_cast<int>(static_cast<unsigned char>(as_integer(take()))));
        break;
      case 's': {
        const FormatArg a = take();
        // A missing argument arrives as integer 0, so it prints as (null) too.
        append_conversion(out, directive + "s",
                          a.kind == FormatArg::Kind::Text && a.text != nullptr ? a.text : "(null)");
        break;
      }
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G': append_conversion(out, directive + conversion, as_real(take())); break;
      default:
        // Not a conversion: written as it stands.
        out.append(start, static_cast<std::size_t>(p - start) + (*p != '\0' ? 1 : 0));
        // The loop's ++p would step past the terminator, so an unfinished directive ends the walk
        // here.
        if (*p == '\0') return out;
        break;
    }
  }
  return out;
}

// fixed wins over scientific, and with neither set %g is used. showpos and fixed with precision 2
// give %+.2f.
std::string format_real(double v, long flags, int precision) {
  std::string directive = "%";
  if (flags & ios::showpos) directive += '+';
  if (flags & ios::showpoint) directive += '#';
  directive += '.' + std::to_string(precision < 0 ? 6 : std::min(precision, 256));
  const bool upper = (flags & ios::uppercase) != 0;
  if (flags & ios::fixed)
    directive += 'f';
  else if (flags & ios::scientific)
    directive += upper ? 'E' : 'e';
  else
    directive += upper ? 'G' : 'g';
  std::string out;
  append_conversion(out, directive, v);
  return out;
}

}  // namespace symulacje
