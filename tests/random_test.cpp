/*
 * Tests RandomGenerator::Rand over an inclusive range given in either order. The tests check that
 * both ends are reached, that draws spread evenly, that a seed fixes the sequence, and that the
 * full int range works.
 */
#include "random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

TEST(Random, BoundsAreIncludedInEitherOrder) {
  const struct { int a, b; } cases[] = {{0, 360}, {3000, 1}, {1, 5}, {2, 1}, {7, 7}, {-3, 3}};
  for (const auto& c : cases) {
    RandomGenerator random;
    random.Seed(5);
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) ++seen[random.Rand(c.a, c.b)];
    const int lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    EXPECT_EQ(seen.begin()->first, lo) << c.a << ".." << c.b;
    EXPECT_EQ(seen.rbegin()->first, hi) << c.a << ".." << c.b;
    // Narrow ranges must show every value within 20000 draws. Wide ones, like 0..360, are only
    // checked at their ends.
    if (hi - lo < 10) {
      EXPECT_EQ(int(seen.size()), hi - lo + 1);
    }
  }
}

TEST(Random, DrawsAreRoughlyUniform) {
  RandomGenerator random;
  random.Seed(123);
  int counts[4] = {};
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) ++counts[random.Rand(0, 3)];
  // Each of four values is expected 10000 times, give or take draws / 40 = 1000.
  for (int count : counts) EXPECT_NEAR(count, draws / 4, draws / 40);
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  RandomGenerator a, b, c;
  a.Seed(99);
  b.Seed(99);
  c.Seed(100);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    const int x = a.Rand(0, 1000000);
    EXPECT_EQ(x, b.Rand(0, 1000000));
    differences += x != c.Rand(0, 1000000);
  }
  // Over 90 of 100 draws must differ between seeds 99 and 100.
  EXPECT_GT(differences, 90);
}

TEST(Random, FullRangeDoesNotOverflow) {
  RandomGenerator random;
  random.Seed(1);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // INT_MIN..INT_MAX spans more values than an int difference can hold, so Rand must work out
    // the range's width without overflowing.
    const int x = random.Rand(INT_MIN, INT_MAX);
    negative |= x < 0;
    positive |= x > 0;
  }
  EXPECT_TRUE(negative && positive);
}
