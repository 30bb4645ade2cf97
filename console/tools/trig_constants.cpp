// Writes console/core/trig_constants.cpp: the bits of 2/pi that the range
// reduction of sine and cosine reads, and pi/4 to 128 bits, both worked out
// here from Machin's formula. The test suite runs this again and compares
// the output with the file in the tree.
//
//   build/bin/trig_constants > console/core/trig_constants.cpp

#include "core/trig_constants.hpp"

#include <cstdint>
#include <cstdio>

#include "core/big_natural.hpp"
#include "core/pi_digits.hpp"

using symulacje::BigNatural;

namespace {

constexpr int kGuardBits = 64;

// The low guard bits of an approximation off by less than `error` must
// keep the bits above them from changing.
bool settled(std::uint64_t guard, std::uint64_t error) { return guard >= error && guard <= ~std::uint64_t{0} - error; }

}  // namespace

int main() {
  constexpr int words = symulacje::kTwoOverPiWords;
  constexpr int bits = 64 * words;
  const int precision = bits + 2 * kGuardBits;
  const symulacje::ScaledPi pi = symulacje::pi_times_power_of_two(precision);
  // pi.value is pi * 2^precision to within a few thousand units out of
  // 2^precision, so 2^(bits + guard + 1 + precision) / pi.value is
  // 2/pi * 2^(bits + guard) to within 2.
  BigNatural dividend(1);
  dividend.shift_left(bits + kGuardBits + 1 + precision);
  BigNatural two_over_pi = divide(dividend, pi.value);
  if (!settled(static_cast<std::uint64_t>(two_over_pi.bits_at(0)), 2)) {
    std::fprintf(stderr, "2/pi: the guard bits cannot settle the last bit\n");
    return 1;
  }
  two_over_pi.shift_right(kGuardBits);

  // pi/4 * 2^128 = pi * 2^126, rounded to nearest.
  const int drop = precision - 126;
  const std::uint64_t guard = static_cast<std::uint64_t>(pi.value.bits_at(drop - 64));
  if (!settled(guard ^ (std::uint64_t{1} << 63), pi.error) || pi.error >= (std::uint64_t{1} << 63)) {
    std::fprintf(stderr, "pi/4: too close to a tie to round\n");
    return 1;
  }
  BigNatural quarter_pi = pi.value;
  quarter_pi.shift_right(drop);
  if (guard >> 63) quarter_pi.add(BigNatural(1));

  std::printf(
      "// Written by console/tools/trig_constants.cpp; do not edit.\n"
      "#include \"core/trig_constants.hpp\"\n\n"
      "namespace symulacje {\n\n"
      "// clang-format off\n"
      "const std::uint64_t kTwoOverPi[kTwoOverPiWords] = {\n");
  for (int i = 0; i < words; ++i) {
    std::printf("%s0x%016llxULL,%s", i % 4 == 0 ? "  " : " ",
                static_cast<unsigned long long>(two_over_pi.bits_at(static_cast<std::size_t>(64 * (words - 1 - i)))),
                i % 4 == 3 ? "\n" : "");
  }
  if (words % 4 != 0) std::printf("\n");
  std::printf("};\n\nconst std::uint64_t kQuarterPi[2] = {0x%016llxULL, 0x%016llxULL};\n",
              static_cast<unsigned long long>(quarter_pi.bits_at(64)),
              static_cast<unsigned long long>(quarter_pi.bits_at(0)));
  std::printf("// clang-format on\n\n}  // namespace symulacje\n");
  return 0;
}
