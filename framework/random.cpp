#include "random.h"

#include <utility>

void RandomGenerator::Seed(int32_t seed) {
  state_ = uint64_t(uint32_t(seed)) * 0x9e3779b97f4a7c15ULL + 1;
}

// splitmix64: small, fast and well mixed even from neighbouring seeds.
uint64_t RandomGenerator::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int32_t RandomGenerator::Rand(int32_t min, int32_t max) {
  if (min > max) std::swap(min, max);
  const uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;  // up to 2^32
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t value;
  do value = Next();
  while (value >= limit);
  return int32_t(int64_t(min) + int64_t(value % span));
}
