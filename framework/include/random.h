// The game's random generator: seedable and the same on every machine, so a
// seed replays a game exactly.
#pragma once

#include <cstdint>

class RandomGenerator {
 public:
  void Seed(int32_t seed);
  // Uniform whole number between the bounds, both included, in either order.
  int32_t Rand(int32_t min, int32_t max);

 private:
  uint64_t Next();
  uint64_t state_ = 0x853c49e6748fea9bULL;
};
