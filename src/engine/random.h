#pragma once
// The game's one source of uniform random choices. Seeded, and built on a
// fixed algorithm and our own range mapping, so a seed replays the same
// choices on every platform and standard library.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  float value();

 private:
  std::uint64_t seed_ = 1;
  std::mt19937_64 generator_;
};

}  // namespace engine
