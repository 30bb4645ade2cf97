// Random cases for the differential tests: a generator whose draws are the
// same on every standard library, and the seed and count of a run.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace symulacje::models {

class Draw {
 public:
  // Case `index` of the run seeded with `seed`: every case has its own stream,
  // so one case can be replayed without the others.
  Draw(std::uint64_t seed, int index);

  long long between(long long low, long long high);  // inclusive
  bool chance(double p);
  double uniform(double low, double high);
  // A decimal with 0 to 3 digits after the point, as a player types it.
  std::string decimal(long long whole_low, long long whole_high, int max_decimals = 3);

 private:
  std::mt19937_64 engine_;
};

// SYMULACJE_MODEL_SEED, or the suite's fixed seed.
std::uint64_t model_seed();
// SYMULACJE_MODEL_COUNT, or the default: `native` cases when the programs run
// directly, `launched` when SYMULACJE_TEST_LAUNCHER runs them (an emulator or
// node is many times slower), a quarter of either in the sanitizer build.
int model_count(int native, int launched);

// Where two transcripts first differ, with some text around it.
std::string first_difference(const std::string& expected, const std::string& actual);

}  // namespace symulacje::models
