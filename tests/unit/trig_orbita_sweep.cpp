// Every launch angle orbita can be given (every finite float kat), its
// theta, and our sine and cosine of it against MPFR's; glibc's too, for the
// list of angles where its last bit is off. Run by scripts/trig-sweep.sh.
//
//   trig_orbita_sweep [--threads=N] [--from=HEX] [--to=HEX] [--all-glibc]
//
// --from and --to bound the angles' bit patterns (inclusive). Prints a
// summary on standard error, and on standard output a line
// "bits kat theta what ours mpfr glibc" for every angle we get wrong, every
// theta near a nonzero multiple of pi/2, and every angle glibc misrounds
// among those typed with at most one decimal (|kat| <= 360) or whole
// (|kat| <= 3600); --all-glibc lists all that glibc misrounds (millions).
#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/trig.hpp"
#include "core/trig_detail.hpp"
#include "unit/trig_reference.hpp"

static_assert(LDBL_MANT_DIG == 64, "the sweep computes theta with the x87 extended format");

namespace {

using symulacje::testing::same_bits;
namespace trig = symulacje::trig;

// As orbita/orbita.cpp computes it.
double theta_of(float kat) {
  return static_cast<double>(kat * static_cast<long double>(3.14) / static_cast<long double>(180.0f));
}

bool fast_path_settles(trig::Function f, double x) {
  if (std::fabs(x) < 0x1p-26) return true;
  const auto a = trig::approximate(f, x);
  return a && trig::round_if_settled(*a);
}

struct Counts {
  std::uint64_t angles = 0, ours_wrong = 0, glibc_sin_wrong = 0, glibc_cos_wrong = 0, slow_sin = 0, slow_cos = 0,
                near_quadrant = 0;
  void add(const Counts& o) {
    angles += o.angles;
    ours_wrong += o.ours_wrong;
    glibc_sin_wrong += o.glibc_sin_wrong;
    glibc_cos_wrong += o.glibc_cos_wrong;
    slow_sin += o.slow_sin;
    slow_cos += o.slow_cos;
    near_quadrant += o.near_quadrant;
  }
};

std::mutex output_lock;

void report(std::uint32_t bits, double theta, const char* what, double ours, double mpfr, double glibc) {
  std::lock_guard<std::mutex> lock(output_lock);
  std::printf("%08x %.9g %a %s %a %a %a\n", bits, static_cast<double>(std::bit_cast<float>(bits)), theta, what, ours,
              mpfr, glibc);
}

bool all_glibc = false;

// kat as typed with one decimal at most: a whole number of tenths up to
// 360, or of degrees up to 3600.
bool typed_angle(float kat) {
  if (!(std::fabs(kat) <= 3600)) return false;
  const long tenths = std::lround(kat * 10.0);
  if (std::fabs(kat) > 360 && tenths % 10 != 0) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%ld", tenths / 10, std::labs(tenths % 10));
  if (tenths < 0 && tenths > -10) std::snprintf(text, sizeof text, "-0.%ld", -tenths);
  return std::strtof(text, nullptr) == kat;
}

Counts sweep(std::uint64_t first, std::uint64_t last) {
  symulacje::testing::DoubleReference mpfr;
  Counts c;
  for (std::uint64_t b = first; b <= last; ++b) {
    const auto bits = static_cast<std::uint32_t>(b);
    const float kat = std::bit_cast<float>(bits);
    if (!std::isfinite(kat)) continue;
    ++c.angles;
    const double theta = theta_of(kat);
    const auto want = mpfr.sin_cos_normal(theta);
    const double s = symulacje::sine(theta), co = symulacje::cosine(theta);
    const double gs = std::sin(theta), gc = std::cos(theta);
    if (!same_bits(s, want.sin) || !same_bits(co, want.cos)) {
      ++c.ours_wrong;
      report(bits, theta, "OURS-WRONG", s, want.sin, co);
    }
    const bool glibc_sin_wrong = !same_bits(gs, want.sin), glibc_cos_wrong = !same_bits(gc, want.cos);
    c.glibc_sin_wrong += glibc_sin_wrong;
    c.glibc_cos_wrong += glibc_cos_wrong;
    if ((glibc_sin_wrong || glibc_cos_wrong) && (all_glibc || typed_angle(kat))) {
      if (glibc_sin_wrong) report(bits, theta, "glibc-sin", s, want.sin, gs);
      if (glibc_cos_wrong) report(bits, theta, "glibc-cos", co, want.cos, gc);
    }
    if (!fast_path_settles(trig::Function::sine, theta)) ++c.slow_sin;
    if (!fast_path_settles(trig::Function::cosine, theta)) ++c.slow_cos;
    // Within 2^-20 of a multiple of pi/2 other than 0: the hard cases of
    // the range reduction, listed for the unit test's fixture.
    if (std::fabs(theta) > 1 && std::fmin(std::fabs(want.sin), std::fabs(want.cos)) < 0x1p-20) {
      ++c.near_quadrant;
      report(bits, theta, "near-quadrant", s, want.sin, co);
    }
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::thread::hardware_concurrency();
  std::uint64_t first = 0, last = 0xFFFFFFFFu;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--threads=", 0) == 0) {
      threads = static_cast<unsigned>(std::stoul(arg.substr(10)));
    } else if (arg.rfind("--from=", 0) == 0) {
      first = std::stoull(arg.substr(7), nullptr, 16);
    } else if (arg.rfind("--to=", 0) == 0) {
      last = std::stoull(arg.substr(5), nullptr, 16);
    } else if (arg == "--all-glibc") {
      all_glibc = true;
    } else {
      std::fprintf(stderr, "usage: %s [--threads=N] [--from=HEX] [--to=HEX] [--all-glibc]\n", argv[0]);
      return 2;
    }
  }
  if (threads == 0) threads = 1;
  constexpr std::uint64_t kBlock = 1 << 20;
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> next{first};
  Counts total;
  std::mutex total_lock;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        const std::uint64_t from = next.fetch_add(kBlock);
        if (from > last) break;
        const Counts c = sweep(from, std::min(last, from + kBlock - 1));
        std::lock_guard<std::mutex> lock(total_lock);
        total.add(c);
      }
    });
  }
  for (auto& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr,
               "angles %llu in %.0f s on %u threads\n"
               "ours wrong: %llu\n"
               "glibc misrounded: sin %llu, cos %llu\n"
               "our slow path ran: sin %llu, cos %llu\n"
               "theta within 2^-20 of a nonzero multiple of pi/2: %llu\n",
               static_cast<unsigned long long>(total.angles), seconds, threads,
               static_cast<unsigned long long>(total.ours_wrong),
               static_cast<unsigned long long>(total.glibc_sin_wrong),
               static_cast<unsigned long long>(total.glibc_cos_wrong), static_cast<unsigned long long>(total.slow_sin),
               static_cast<unsigned long long>(total.slow_cos), static_cast<unsigned long long>(total.near_quadrant));
  return total.ours_wrong == 0 ? 0 : 1;
}
