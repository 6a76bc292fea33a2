#include "engine/core/random.h"

#include <chrono>

namespace sr {
namespace {
std::mt19937_64& engineRng() {
  static std::mt19937_64 rng{static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  return rng;
}
}  // namespace

void Random::seed(std::uint64_t value) { engineRng().seed(value); }

void Random::seedFromClock() {
  engineRng().seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  // Own mapping instead of uniform_int_distribution: its output differs across
  // standard libraries, and a seed must give the same run everywhere.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(engineRng()() % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(engineRng()() >> 11) / 9007199254740991.0); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

std::mt19937_64& Random::generator() { return engineRng(); }

}  // namespace sr
