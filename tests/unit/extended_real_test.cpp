// Our extended real against the x87 hardware it stands in for: every
// operation and conversion over operands drawn to hit the hard cases, bit
// for bit, NaN payloads included. SYMULACJE_REAL_SAMPLES sets the number of
// random cases per operation (a long run: 100000000);
// SYMULACJE_REAL_EXHAUSTIVE=1 adds every float where a sweep goes over
// floats.
#include "core/extended_real.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/extended_real_hardware.hpp"

namespace symulacje {
namespace {

using testing::hardware;
using testing::identical;
using testing::samples;
using testing::show;
using testing::soft;

bool exhaustive() {
  const char* given = std::getenv("SYMULACJE_REAL_EXHAUSTIVE");
  return given && std::string(given) == "1";
}

// Counts cases and differences of one operation; shows the first few.
class Tally {
 public:
  explicit Tally(std::string name) : name_(std::move(name)) {}
  ~Tally() {
    std::cout << "[ counts   ] " << name_ << ": " << cases_ << " cases, " << differ_ << " differ\n";
    EXPECT_EQ(differ_, 0u) << name_;
  }
  void check(bool same, const std::function<std::string()>& describe) {
    ++cases_;
    if (same) return;
    if (++differ_ <= 10) ADD_FAILURE() << name_ << ": " << describe();
  }

 private:
  std::string name_;
  std::uint64_t cases_ = 0, differ_ = 0;
};

constexpr std::uint16_t kSign = 0x8000;
constexpr std::uint64_t kInteger = std::uint64_t{1} << 63;

ExtendedReal bits(std::uint16_t se, std::uint64_t m) { return ExtendedReal::from_bits(se, m); }

// Values every operation meets: zeros, infinities, NaNs of both kinds and
// signs, the edges of the subnormal and normal ranges, the integer edges,
// and constants the programs use.
std::vector<ExtendedReal> special_values() {
  std::vector<ExtendedReal> v;
  const std::uint64_t significands[] = {kInteger, kInteger | 1, ~std::uint64_t{0}, kInteger | (kInteger >> 1)};
  for (std::uint16_t sign : {std::uint16_t{0}, kSign}) {
    v.push_back(bits(sign, 0));                            // zero
    v.push_back(bits(sign | 0x7FFF, kInteger));            // infinity
    v.push_back(bits(sign | 0x7FFF, 0xC000000000000000));  // quiet NaN
    v.push_back(bits(sign | 0x7FFF, 0xC000000000000001));  // with a payload
    v.push_back(bits(sign | 0x7FFF, 0xFFFFFFFFFFFFFFFF));  // the largest payload
    v.push_back(bits(sign | 0x7FFF, 0x8000000000000001));  // signalling
    v.push_back(bits(sign | 0x7FFF, 0xBFFFFFFFFFFFFFFF));  // signalling, largest
    v.push_back(bits(sign, 1));                            // smallest subnormal
    v.push_back(bits(sign, kInteger - 1));                 // largest subnormal
    v.push_back(bits(sign, kInteger >> 1));                //
    for (std::uint64_t m : significands) {
      v.push_back(bits(sign | 1, m));       // smallest normals
      v.push_back(bits(sign | 0x7FFE, m));  // largest
      v.push_back(bits(sign | 0x3FFF, m));  // 1 and just above
      for (int e : {15, 16, 31, 32, 63, 64, -1, -2, -63, -64, 1000, -1000})
        v.push_back(bits(static_cast<std::uint16_t>(sign | (0x3FFF + e)), m));
    }
    for (double d : {0.01, 0.05, 0.006, 3.14, 180.0, 30.0, 0.5, 1e300, 1e-300, 5e-324, DBL_MAX})
      v.push_back(ExtendedReal(sign ? -d : d));
    for (float f : {0.01f, 3.4028235e38f, 1e-45f, 1.1754944e-38f}) v.push_back(ExtendedReal(sign ? -f : f));
  }
  for (long long i : {32767LL, -32768LL, 32768LL, -32769LL, 2147483647LL, -2147483648LL, 2147483648LL,
                      9223372036854775807LL, -9223372036854775807LL - 1})
    v.push_back(ExtendedReal(i));
  return v;
}

// Operands drawn to hit the hard cases: anything in the format, exponents
// at the edges of the range, near 1 and near the integer edges,
// significands with few bits (exact results and ties), and for a second
// operand one close to the first (cancellation, rounding carries).
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed), specials_(special_values()) {}

  ExtendedReal one() {
    const std::uint16_t sign = (random_() & 1) ? kSign : 0;
    switch (random_() % 10) {
      case 0: return specials_[random_() % specials_.size()];
      case 1: return canonical(sign, static_cast<std::uint16_t>(random_() % 0x7FFF), random_());
      case 2: return canonical(sign, static_cast<std::uint16_t>(random_() % 80), significand());  // subnormal edge
      case 3: return canonical(sign, static_cast<std::uint16_t>(0x7FFE - random_() % 80), significand());
      case 4:
      case 5: return canonical(sign, static_cast<std::uint16_t>(0x3FFF - 70 + random_() % 140), significand());
      case 6: return ExtendedReal(static_cast<long long>(random_()) >> (random_() % 64));
      case 7: return narrow();
      case 8: return canonical(sign, static_cast<std::uint16_t>(0x3FFF + double_edge()), significand());
      default: return canonical(sign, static_cast<std::uint16_t>(random_() % 0x7FFF), significand());
    }
  }

  // A second operand for a: often derived from it.
  ExtendedReal near(ExtendedReal a) {
    const int e = a.sign_exponent() & 0x7FFF;
    const std::uint16_t sign = (random_() & 1) ? kSign : 0;
    switch (random_() % 6) {
      case 0: {  // a few units of the last place away, either sign: cancellation
        const std::uint64_t m = a.significand() + (random_() % 7) - 3;
        return canonical(sign, static_cast<std::uint16_t>(e), m);
      }
      case 1: {  // shifted by up to 130 places: alignment, ties and sticky bits
        const int shift = static_cast<int>(random_() % 131);
        return canonical(sign, static_cast<std::uint16_t>(std::max(0, e - shift)), significand());
      }
      case 2: return a;
      default: return one();
    }
  }

  std::uint64_t raw() { return random_(); }

  // Exponents at the edges of double's range and of our plain form's:
  // double's subnormals, where the low part would fall below them, and the
  // top, where rounding to double overflows.
  int double_edge() {
    static constexpr int kEdges[] = {-1075, -1074, -1063, -1022, -1011, -960, -959,
                                     -951,  -950,  -900,  1021,  1022,  1023, 1024};
    return kEdges[random_() % std::size(kEdges)] + static_cast<int>(random_() % 5) - 2;
  }

 private:
  // A float or a double, as the programs' variables hold them, NaNs and
  // infinities included.
  ExtendedReal narrow() {
    const std::uint64_t r = random_();
    if ((r & 1) != 0) {
      float f;
      const auto pattern = static_cast<std::uint32_t>(r >> 32);
      std::memcpy(&f, &pattern, sizeof f);
      return ExtendedReal(f);
    }
    double d;
    std::memcpy(&d, &r, sizeof d);
    return ExtendedReal(d);
  }
  // Few bits set, many trailing zeros, all ones, or anything.
  std::uint64_t significand() {
    switch (random_() % 4) {
      case 0: return kInteger | (std::uint64_t{1} << (random_() % 63)) | (std::uint64_t{1} << (random_() % 63));
      case 1: return random_() << (random_() % 64) | kInteger;
      case 2: return ~std::uint64_t{0} << (random_() % 64);
      default: return random_();
    }
  }
  // A valid encoding: the integer bit set exactly when the exponent is not 0.
  static ExtendedReal canonical(std::uint16_t sign, std::uint16_t exponent, std::uint64_t m) {
    if (exponent == 0) return bits(sign, m & ~kInteger);
    return bits(static_cast<std::uint16_t>(sign | exponent), m | kInteger);
  }

  std::mt19937_64 random_;
  std::vector<ExtendedReal> specials_;
};

TEST(ExtendedReal, ArithmeticGivesTheHardwaresBitsForEveryOperandPair) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Operands draw(14);
  Tally add("a + b"), sub("a - b"), mul("a * b"), div("a / b");
  const std::uint64_t n = samples();
  for (std::uint64_t i = 0; i < n; ++i) {
    const ExtendedReal a = draw.one(), b = draw.near(a);
    const long double ha = hardware(a), hb = hardware(b);
    const auto describe = [&](const char* op, ExtendedReal ours, long double theirs) {
      return
          [=] { return show(a) + " " + op + " " + show(b) + ": ours " + show(ours) + ", x87 " + show(soft(theirs)); };
    };
    const ExtendedReal sum = a + b, difference = a - b, product = a * b, quotient = a / b;
    add.check(identical(sum, ha + hb), describe("+", sum, ha + hb));
    sub.check(identical(difference, ha - hb), describe("-", difference, ha - hb));
    mul.check(identical(product, ha * hb), describe("*", product, ha * hb));
    div.check(identical(quotient, ha / hb), describe("/", quotient, ha / hb));
  }
}

// Products and quotients by every path the layer can take (each falling
// back on the exact code where it cannot decide), and the exact code
// alone: operands in the middle of the range, where the fast paths apply,
// and anywhere. Nearly all of those in the middle must be decided by the
// fast path (a few lie too close to halfway: a over a - 1 unit, say, or
// a product whose exact ties the fast path cannot tell from near ties);
// how many were is printed with the counts.
template <extended_paths::Path kVia>
void check_paths(const char* name, std::uint64_t seed) {
  Operands draw(seed);
  Tally products(std::string("a * b by ") + name), quotients(std::string("a / b by ") + name);
  std::uint64_t central = 0, decided_products = 0, decided_quotients = 0;
  const std::uint64_t n = samples();
  for (std::uint64_t i = 0; i < n; ++i) {
    const ExtendedReal a = draw.one(), b = draw.near(a);
    ExtendedReal p, q;
    const bool fast_p = extended_paths::fast_product<kVia>(a, b, p);
    const bool fast_q = extended_paths::fast_quotient<kVia>(a, b, q);
    if (!fast_p) p = extended_paths::exact_product(a, b);
    if (!fast_q) q = extended_paths::exact_quotient(a, b);
    const int ea = a.sign_exponent() & 0x7FFF, eb = b.sign_exponent() & 0x7FFF;
    if (std::abs(ea - 0x3FFF) < 400 && std::abs(eb - 0x3FFF) < 400) {
      ++central;
      decided_products += fast_p;
      decided_quotients += fast_q;
    }
    const long double hp = hardware(a) * hardware(b), hq = hardware(a) / hardware(b);
    products.check(identical(p, hp), [&] {
      return show(a) + " * " + show(b) + (fast_p ? " (fast)" : "") + ": ours " + show(p) + ", x87 " + show(soft(hp));
    });
    quotients.check(identical(q, hq), [&] {
      return show(a) + " / " + show(b) + (fast_q ? " (fast)" : "") + ": ours " + show(q) + ", x87 " + show(soft(hq));
    });
  }
  std::cout << "[ counts   ] by " << name << ": " << decided_products << " products and " << decided_quotients
            << " quotients of " << central << " in the middle of the range by the fast path\n";
  if (kVia != extended_paths::Path::exact) {
    EXPECT_GT(decided_products, central * 95 / 100) << name;
    EXPECT_GT(decided_quotients, central * 95 / 100) << name;
  }
}

TEST(ExtendedReal, ProductsAndQuotientsByEveryPathMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  check_paths<extended_paths::Path::fma>("fused multiply-add", 21);
  check_paths<extended_paths::Path::split>("Dekker's split", 22);
  check_paths<extended_paths::Path::fma_if_present>("fused multiply-add where present", 25);
  check_paths<extended_paths::Path::exact>("the exact code", 23);
}

// Quotients at the edges of what the fast paths decide, on every path:
// within a hair of halfway between two results (2^63 + j over 2^64 - k,
// k odd, lies about j * k * 2^-64 of a last place from halfway), which
// they must leave to the exact code, and just below a power of two, where
// the last place halves.
TEST(ExtendedReal, QuotientsNearHalfwayOrBelowAPowerOfTwoMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  using extended_paths::Path;
  Tally quotients("a / b near halfway or below a power of two");
  int decided_near_halfway = 0;
  const auto check = [&](ExtendedReal a, ExtendedReal b, bool halfway) {
    ExtendedReal by_fma, by_split, by_either;
    const bool fma = extended_paths::fast_quotient<Path::fma>(a, b, by_fma);
    const bool split = extended_paths::fast_quotient<Path::split>(a, b, by_split);
    const bool either = extended_paths::fast_quotient<Path::fma_if_present>(a, b, by_either);
    if (halfway) decided_near_halfway += fma + split + either;
    const long double h = hardware(a) / hardware(b);
    for (const ExtendedReal q :
         {fma ? by_fma : extended_paths::exact_quotient(a, b), split ? by_split : extended_paths::exact_quotient(a, b),
          either ? by_either : extended_paths::exact_quotient(a, b)})
      quotients.check(identical(q, h),
                      [&] { return show(a) + " / " + show(b) + ": ours " + show(q) + ", x87 " + show(soft(h)); });
  };
  for (const std::uint64_t j : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{1} << 20}) {
    for (const std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}}) {
      for (const std::uint16_t sign : {std::uint16_t{0}, kSign}) {
        check(bits(0x3FFF | sign, kInteger + j), bits(0x3FFF, 0 - k), k % 2 == 1);
        check(bits(0x3FFF | sign, ~std::uint64_t{0} - j - k), bits(0x4000, ~std::uint64_t{0} - j), false);
        check(bits(0x3FFF | sign, kInteger + j), bits(0x3FFF, kInteger + j + k), false);
      }
    }
  }
  EXPECT_EQ(decided_near_halfway, 0) << "the fast paths decided quotients too close to halfway to call";
}

// Sums and products of doubles lying exactly halfway between two 64-bit
// values, which round to even, and a hair either side of halfway: a + b
// with b an odd number of half last places of a (in a's binade, and in
// the one below where a is a power of two and b takes the value below
// it), and (1 + i 2^-32)(1 + j 2^-32) = 1 + (i + j) 2^-32 + i j 2^-64, i j
// odd, scaled; on every path. The fast paths decide most of them.
TEST(ExtendedReal, SumsAndProductsOfDoublesExactlyHalfwayRoundToEvenAsOnTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  using extended_paths::Path;
  Tally sums("a + b and a - (-b) of doubles halfway"), products("a * b of doubles halfway");
  int decided = 0, cases = 0;
  const auto check_product = [&]<Path kVia>(ExtendedReal a, ExtendedReal b) {
    ExtendedReal p;
    const bool fast = extended_paths::fast_product<kVia>(a, b, p);
    decided += fast;
    ++cases;
    if (!fast) p = extended_paths::exact_product(a, b);
    const long double h = hardware(a) * hardware(b);
    products.check(identical(p, h), [&] { return show(a) + " * " + show(b) + ": ours " + show(p); });
  };
  for (const int scale : {0, 40, -300, 900}) {
    for (const double m : {1.0, 1.0 + 0x1p-52, 1.5, 2.0 - 0x1p-52}) {
      const double a = std::ldexp(m, scale);
      for (const int j : {1, 3, 5, 7})
        for (const double place : {0x1p-64, 0x1p-65})
          for (const double nudge : {0.0, 0x1p-40, -0x1p-40})
            for (const int sign : {1, -1}) {
              const double b = sign * std::ldexp(j * place * (1 + nudge), scale);
              // a + b, and a - (-b) by the difference's own path.
              ExtendedReal r, d;
              const bool fast = extended_paths::fast_sum(a, b, r), fast_d = extended_paths::fast_difference(a, -b, d);
              decided += fast + fast_d;
              cases += 2;
              const long double h = static_cast<long double>(a) + b;
              sums.check(identical(ExtendedReal(a) + b, h) && identical(ExtendedReal(a) - (-b), h) &&
                             (!fast || identical(r, h)) && (!fast_d || identical(d, h)),
                         [&] {
                           return show(a) + " + " + show(b) + ": ours " + show(ExtendedReal(a) + b) + " and " +
                                  show(ExtendedReal(a) - (-b)) + ", x87 " + show(soft(h));
                         });
            }
    }
    for (const int i : {1, 3, 0x7FFF})
      for (const int j : {1, 5, 0xFFFF})
        for (const double base : {1.0, 1.5}) {
          const ExtendedReal a = std::ldexp(base * (1 + i * 0x1p-32), scale),
                             b = std::ldexp(1 + j * 0x1p-32, -scale / 2);
          check_product.operator()<Path::fma>(a, b);
          check_product.operator()<Path::split>(a, b);
          check_product.operator()<Path::fma_if_present>(a, -b);
        }
  }
  std::cout << "[ counts   ] " << decided << " of " << cases << " by the fast paths\n";
  EXPECT_GT(decided, cases / 2) << "the ties never reached the fast paths' rounding";
}

// The long division that stands in for the 128 / 64-bit divide where the
// machine has none (aarch64, WebAssembly), against the compiler's 128-bit
// division: at the edges of its digits' corrections and at random.
TEST(ExtendedReal, LongDivisionByDigitsGivesTheQuotientAndRemainder) {
  using u128 = unsigned __int128;
  Tally divisions("128 / 64-bit long division");
  const auto check = [&](std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
    divisor |= kInteger;
    high %= divisor;
    std::uint64_t remainder;
    const std::uint64_t quotient = extended_paths::detail::divide_by_digits(high, low, divisor, remainder);
    const u128 dividend = (u128{high} << 64) | low;
    divisions.check(quotient == static_cast<std::uint64_t>(dividend / divisor) &&
                        remainder == static_cast<std::uint64_t>(dividend % divisor),
                    [&] { return std::to_string(high) + ":" + std::to_string(low) + " / " + std::to_string(divisor); });
  };
  const std::uint64_t edges[] = {
      0, 1, 0xFFFFFFFF, std::uint64_t{1} << 32, kInteger - 1, kInteger, ~std::uint64_t{0} - 1, ~std::uint64_t{0}};
  for (const std::uint64_t high : edges)
    for (const std::uint64_t low : edges)
      for (const std::uint64_t divisor : edges) {
        check(high, low, divisor);
        check(divisor - 1, low, divisor);  // the largest dividend for the divisor
      }
  std::mt19937_64 random(26);
  for (std::uint64_t i = 0, n = samples(); i < n; ++i) {
    // Divisors with few bits in their low digit make the first guesses too big.
    const std::uint64_t divisor = (random() % 4 == 0) ? random() & 0xFFFFFFFF00000000 : random();
    check(random(), random(), divisor);
  }
}

// Sums and products of operands anywhere, by the fast paths where they
// decide and by the exact code alone, against the hardware: the operators
// take the fast paths first, and this holds the exact code to the same.
TEST(ExtendedReal, SumsAndProductsByTheExactCodeAloneMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Operands draw(24);
  Tally add("exact a + b"), sub("exact a - b"), mul("exact a * b");
  std::uint64_t sums = 0, products = 0;
  const std::uint64_t n = samples();
  for (std::uint64_t i = 0; i < n; ++i) {
    const ExtendedReal a = draw.one(), b = draw.near(a);
    const long double ha = hardware(a), hb = hardware(b);
    ExtendedReal ignored;
    sums += extended_paths::fast_sum(a, b, ignored);
    products += extended_paths::fast_product(a, b, ignored);
    add.check(identical(extended_paths::exact_sum(a, b), ha + hb), [&] { return show(a) + " + " + show(b); });
    sub.check(identical(extended_paths::exact_difference(a, b), ha - hb), [&] { return show(a) + " - " + show(b); });
    mul.check(identical(extended_paths::exact_product(a, b), ha * hb), [&] { return show(a) + " * " + show(b); });
  }
  std::cout << "[ counts   ] of " << n << " pairs, " << sums << " sums and " << products
            << " products by the fast paths\n";
}

TEST(ExtendedReal, ComparisonsNegationAndSquareRootMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Operands draw(15);
  Tally compare("comparisons"), negate("-a"), root("sqrt(a)");
  const std::uint64_t n = samples();
  for (std::uint64_t i = 0; i < n; ++i) {
    const ExtendedReal a = draw.one(), b = draw.near(a);
    const long double ha = hardware(a), hb = hardware(b);
    const int ours = (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5;
    const int theirs =
        (ha == hb) | (ha != hb) << 1 | (ha < hb) << 2 | (ha <= hb) << 3 | (ha > hb) << 4 | (ha >= hb) << 5;
    compare.check(ours == theirs, [&] { return show(a) + " against " + show(b); });
    negate.check(identical(-a, -ha), [&] { return show(a); });
    const ExtendedReal r = sqrt(a);
    const long double hr = std::sqrt(ha);
    root.check(identical(r, hr), [&] { return show(a) + ": ours " + show(r) + ", x87 " + show(soft(hr)); });
  }
}

// Any 80 bits, the encodings the hardware calls invalid among them
// (unnormals, pseudo-denormals, pseudo-NaNs and pseudo-infinities without
// the integer bit), come back as they went in, whichever form holds them.
TEST(ExtendedReal, EveryEncodingIsKeptAsItIs) {
  Tally kept("encodings kept");
  const auto check = [&](std::uint16_t se, std::uint64_t m) {
    const ExtendedReal v = bits(se, m);
    kept.check(v.sign_exponent() == se && v.significand() == m,
               [&] { return show(bits(se, m)) + " came back as " + show(v); });
  };
  for (const std::uint16_t sign : {std::uint16_t{0}, kSign})
    for (const int e :
         {0, 1, 2, 0x3FFF - 1075, 0x3FFF - 960, 0x3FFF - 959, 0x3FFF, 0x3FFF + 1023, 0x3FFF + 1024, 0x7FFE, 0x7FFF})
      for (const std::uint64_t m :
           {std::uint64_t{0}, std::uint64_t{1}, kInteger - 1, kInteger, kInteger | 0x400, kInteger | 0xC00,
            ~std::uint64_t{0}, ~std::uint64_t{0} - 0x3FF, std::uint64_t{0x4000000000000000}})
        check(static_cast<std::uint16_t>(sign | e), m);
  std::mt19937_64 random(27);
  for (std::uint64_t i = 0, n = samples(); i < n; ++i) {
    const std::uint64_t r = random();
    check(static_cast<std::uint16_t>(r), random());
    check(static_cast<std::uint16_t>((r & kSign) | (0x3FFF + r % 2100 - 1080)), random() | kInteger);
  }
}

// A value a double holds exactly but our encoding's own form boxes (the
// doubles' subnormals, and the normals too near their bottom for a low
// part) is plain when it comes from a double or from a sum exact in one;
// both forms compare, convert and compute alike, as on the hardware.
TEST(ExtendedReal, PlainAndBoxedFormsOfOneValueAgree) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Tally agree("plain and boxed forms");
  std::mt19937_64 random(28);
  Operands draw(29);
  for (std::uint64_t i = 0, n = samples(); i < n; ++i) {
    // Doubles with exponents from the subnormals to 2^-960.
    const std::uint64_t r = random();
    double d;
    const std::uint64_t pattern = (r & 0x800FFFFFFFFFFFFF) | (r % 64) << 52;
    std::memcpy(&d, &pattern, sizeof d);
    const ExtendedReal plain(d), boxed = bits(plain.sign_exponent(), plain.significand());
    const ExtendedReal other = (i % 2 == 0) ? draw.one() : ExtendedReal(d * 3);
    const long double h = d, ho = hardware(other);
    const float f = static_cast<float>(plain), fb = static_cast<float>(boxed), hf = static_cast<float>(h);
    const double db = static_cast<double>(boxed);
    agree.check(plain.is_plain() && (d == 0 || !boxed.is_plain()) && plain == boxed && !(plain < boxed) &&
                    !(plain > boxed) && std::memcmp(&f, &hf, sizeof f) == 0 && std::memcmp(&fb, &hf, sizeof f) == 0 &&
                    std::memcmp(&db, &d, sizeof d) == 0 && (plain < other) == (h < ho) && (boxed < other) == (h < ho) &&
                    (other == plain) == (ho == h) && identical(plain + other, h + ho) &&
                    identical(boxed + other, h + ho) && identical(plain - boxed, h - h) &&
                    identical(other - plain, ho - h) && identical(plain * other, h * ho) &&
                    identical(boxed / other, h / ho) && identical(other / plain, ho / h),
                [&] { return show(plain) + " with " + show(other); });
  }
}

// Conversions where the double nearest the value is itself halfway between
// two floats, or the value lies a unit of its last place either side of
// halfway between two doubles: the low part breaks the tie. Each value
// made by its encoding and by a sum of two doubles.
TEST(ExtendedReal, ConversionsNearHalfwayPointsMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Tally conversions("conversions near halfway");
  std::mt19937_64 random(30);
  const auto check = [&](ExtendedReal v) {
    const long double h = hardware(v);
    const float f = static_cast<float>(v), hf = static_cast<float>(h);
    const double d = static_cast<double>(v), hd = static_cast<double>(h);
    conversions.check(std::memcmp(&f, &hf, sizeof f) == 0 && std::memcmp(&d, &hd, sizeof d) == 0,
                      [&] { return show(v); });
  };
  for (std::uint64_t i = 0, n = samples() / 10; i < n; ++i) {
    const std::uint16_t sign = (random() & 1) ? kSign : 0;
    // Exponents of normal and subnormal floats, and of doubles near the top.
    const int exponents[] = {0x3FFF - 150 + static_cast<int>(random() % 300),
                             0x3FFF + 1020 + static_cast<int>(random() % 4),
                             0x3FFF - 959 + static_cast<int>(random() % 60)};
    const int e = exponents[random() % 3];
    // Halfway between floats (bit 39 of the significand; further down for
    // the subnormals' wider places) or between doubles (bit 10).
    const int halfway_bit = (random() % 2 == 0) ? 10 : 39 + static_cast<int>(random() % 24);
    const std::uint64_t halfway =
        ((random() | kInteger) & ~((std::uint64_t{2} << halfway_bit) - 1)) | std::uint64_t{1} << halfway_bit;
    for (const std::int64_t units : {-1024, -2, -1, 0, 1, 2, 1023}) {
      const ExtendedReal v = bits(static_cast<std::uint16_t>(sign | e), halfway + static_cast<std::uint64_t>(units));
      check(v);
      // The same value as a sum of a double and the rest.
      const double high = static_cast<double>(v);
      check(ExtendedReal(high) + (v - ExtendedReal(high)));
    }
  }
}

TEST(ExtendedReal, ConversionsToFloatDoubleAndIntegersMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Operands draw(16);
  Tally to_float("to float"), to_double("to double"), to_integers("to long long, int, short"),
      low16("low 16 bits of the truncation");
  const std::uint64_t n = samples();
  for (std::uint64_t i = 0; i < n; ++i) {
    const ExtendedReal a = draw.one();
    const long double h = hardware(a);
    const float f = static_cast<float>(a), hf = static_cast<float>(h);
    to_float.check(std::memcmp(&f, &hf, sizeof f) == 0, [&] { return show(a); });
    const double d = static_cast<double>(a), hd = static_cast<double>(h);
    to_double.check(std::memcmp(&d, &hd, sizeof d) == 0, [&] { return show(a); });
    to_integers.check(static_cast<long long>(a) == static_cast<long long>(h) &&
                          static_cast<int>(a) == static_cast<int>(h) && static_cast<short>(a) == static_cast<short>(h),
                      [&] { return show(a); });
    // The low bits of the integer part, read off the hardware's own value.
    std::uint16_t expected = 0;
    if (std::isfinite(h)) {
      long double low = std::fmod(std::trunc(h), 65536.0L);
      if (low < 0) low += 65536.0L;
      expected = static_cast<std::uint16_t>(static_cast<long long>(low));
    }
    low16.check(a.truncated_low16() == expected, [&] { return show(a); });
  }
}

TEST(ExtendedReal, ConversionsFromFloatDoubleAndIntegersAreExactAsOnTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Operands draw(17);
  Tally from_float("from float"), from_double("from double"), from_integers("from integers");
  const auto float_case = [&](std::uint32_t pattern) {
    float f;
    std::memcpy(&f, &pattern, sizeof f);
    from_float.check(identical(ExtendedReal(f), static_cast<long double>(f)),
                     [&] { return "float bits " + std::to_string(pattern); });
  };
  if (exhaustive()) {
    for (std::uint64_t p = 0; p <= 0xFFFFFFFF; ++p) float_case(static_cast<std::uint32_t>(p));
  }
  const std::uint64_t n = samples();
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t r = draw.raw();
    float_case(static_cast<std::uint32_t>(r));
    double d;
    std::memcpy(&d, &r, sizeof d);
    from_double.check(identical(ExtendedReal(d), static_cast<long double>(d)),
                      [&] { return "double bits " + std::to_string(r); });
    const auto shifted = static_cast<long long>(r) >> (r % 64);
    from_integers.check(identical(ExtendedReal(shifted), static_cast<long double>(shifted)) &&
                            identical(ExtendedReal(r >> (r % 61)), static_cast<long double>(r >> (r % 61))),
                        [&] { return std::to_string(r); });
  }
  for (int v = -32768; v <= 32767; ++v) {
    const auto s = static_cast<std::int16_t>(v);
    from_integers.check(identical(ExtendedReal(s), static_cast<long double>(s)), [&] { return std::to_string(v); });
  }
}

// kursy's price step over its whole space: every 16-bit price, every
// percentage, rise and fall; the product wraps in 16 bits first.
template <class Real>
std::int16_t price_step(std::int16_t c, std::int16_t proc, bool rise) {
  const Real step = static_cast<Real>(0.01);
  const auto q = static_cast<std::int16_t>(c * proc);
  const Real next = rise ? static_cast<Real>(c) + q * step : static_cast<Real>(c) - q * step;
  return static_cast<std::int16_t>(static_cast<long long>(next));
}

TEST(ExtendedReal, EveryKursyPriceStepMatchesTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Tally steps("kursy price steps");
  for (int c = -32768; c <= 32767; ++c)
    for (std::int16_t proc = 1; proc <= 10; ++proc)
      for (bool rise : {true, false}) {
        const auto price = static_cast<std::int16_t>(c);
        const std::int16_t ours = price_step<ExtendedReal>(price, proc, rise);
        const std::int16_t theirs = price_step<long double>(price, proc, rise);
        steps.check(ours == theirs, [&] {
          return std::to_string(c) + (rise ? " + " : " - ") + std::to_string(proc) + "%: ours " + std::to_string(ours) +
                 ", x87 " + std::to_string(theirs);
        });
      }
}

// gielda's price step, a float moved by 5 % and stored as a float: over
// random floats, or every float in the exhaustive run.
template <class Real>
float gielda_step(float p, bool rise) {
  const Real step = static_cast<Real>(0.05);
  const Real price = p;
  return static_cast<float>(rise ? price + price * step : price - price * step);
}

TEST(ExtendedReal, GieldaPriceStepsMatchTheHardware) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  Tally steps("gielda price steps");
  const auto check = [&](std::uint32_t pattern) {
    float p;
    std::memcpy(&p, &pattern, sizeof p);
    for (bool rise : {true, false}) {
      const float ours = gielda_step<ExtendedReal>(p, rise), theirs = gielda_step<long double>(p, rise);
      steps.check(std::memcmp(&ours, &theirs, sizeof ours) == 0,
                  [&] { return "float bits " + std::to_string(pattern); });
    }
  };
  if (exhaustive()) {
    for (std::uint64_t p = 0; p <= 0xFFFFFFFF; ++p) check(static_cast<std::uint32_t>(p));
    return;
  }
  std::mt19937_64 random(18);
  for (std::uint64_t i = 0, n = samples(); i < n; ++i) check(static_cast<std::uint32_t>(random()));
}

}  // namespace
}  // namespace symulacje
