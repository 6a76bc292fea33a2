#pragma once
// The one shared pseudo-random generator of the game. Seeded from the clock
// unless --seed gives a seed, so a seeded run repeats exactly.
#include <cstdint>
#include <random>

namespace sr {

class Random {
 public:
  static void seed(std::uint64_t value);
  static void seedFromClock();
  // Uniform integer in [min, max); answers min when max <= min.
  static int range(int min, int max);
  // Uniform float in [min, max].
  static float range(float min, float max);
  // Uniform float in [0, 1].
  static float value();
  static std::mt19937_64& generator();
};

}  // namespace sr
