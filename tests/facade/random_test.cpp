// SPDX-License-Identifier: Zlib
// The raw random source and the range draws built on it.
#include "3dclasses.h"
#include "common/matchers.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

// The next raw value after seeding, without disturbing a later test's expectations.
int firstRaw(unsigned seed) {
  // Leaves the source one draw past the seed, so callers seed again before they expect the same
  // raw value.
  setRandSeed(seed);
  return rawRand();
}

TEST(RawRand, StaysWithin15BitsAndReachesBothEnds) {
  setRandSeed(1u);
  bool sawZero = false, sawMax = false;
  // Stops once both ends have turned up. The cap turns a source that never yields one of them into
  // a failed expectation instead of an endless loop.
  for (int i = 0; i < 2000000 && !(sawZero && sawMax); ++i) {
    const int r = rawRand();
    ASSERT_THAT(r, InRange(0, RAW_RAND_MAX));
    sawZero |= r == 0;
    sawMax |= r == RAW_RAND_MAX;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawMax);
}

TEST(RawRand, SameSeedSameSequenceAndFixedSeedOverridesTheClock) {
  std::vector<int> a, b;
  setRandSeed(2024u);
  for (int i = 0; i < 50; ++i) a.push_back(rawRand());
  setRandSeed(2024u);
  for (int i = 0; i < 50; ++i) b.push_back(rawRand());
  EXPECT_EQ(a, b);

  fixRandSeed(77u);
  setRandSeed();  // would read the clock without the fixed seed
  std::vector<int> c, d;
  for (int i = 0; i < 50; ++i) c.push_back(rawRand());
  setRandSeed();
  for (int i = 0; i < 50; ++i) d.push_back(rawRand());
  EXPECT_EQ(c, d);
  // c equal to d could also come from two equal clock readings; an explicit 77 ties the sequence
  // to the fixed seed.
  setRandSeed(77u);
  std::vector<int> e;
  for (int i = 0; i < 50; ++i) e.push_back(rawRand());
  EXPECT_EQ(c, e);
}

TEST(RandInt, EmptyRangeReturnsTheBoundWithoutADraw) {
  const int expected = firstRaw(5u);
  setRandSeed(5u);
  EXPECT_EQ(rand(3, 3), 3);
  EXPECT_EQ(rand(INT_MIN, INT_MIN), INT_MIN);
  EXPECT_EQ(rawRand(), expected);  // the source was not advanced
}

TEST(RandInt, EitherOrderCoversTheInclusiveRange) {
  setRandSeed(9u);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = rand(5, 1);
    ASSERT_THAT(v, InRange(1, 5));
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
  // One draw, reduced modulo the range size, offset from the smaller bound.
  for (unsigned seed : {1u, 2u, 3u, 40u}) {
    const int raw = firstRaw(seed);
    setRandSeed(seed);
    // -3 to 10 inclusive holds 14 values, so a raw 20 gives 20 % 14 - 3 = 3. Seeding again before
    // the reversed call makes both orders reduce the same raw value.
    EXPECT_EQ(rand(-3, 10), raw % 14 - 3);
    setRandSeed(seed);
    EXPECT_EQ(rand(10, -3), raw % 14 - 3);
  }
}

TEST(RandInt, WideRangesNeverPassTheSmallerBoundPlusTheRawMaximum) {
  struct Bounds {
    int a, b;
  };
  const Bounds cases[] = {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {-10, INT_MAX}, {0, 1000000}, {INT_MAX - 5, INT_MAX}};
  setRandSeed(31u);
  for (const Bounds& c : cases) {
    const int lo = c.a < c.b ? c.a : c.b;
    const int hi = c.a < c.b ? c.b : c.a;
    for (int i = 0; i < 3000; ++i) {
      const int v = rand(c.a, c.b);
      ASSERT_THAT(v, InRange(lo, hi));
      // Summed in long long because INT_MAX - 5 plus the raw maximum overflows an int. For 0 to
      // 1000000 the limit is 32767, far below the upper bound.
      ASSERT_LE(static_cast<long long>(v), static_cast<long long>(lo) + RAW_RAND_MAX);
    }
  }
}

TEST(RandFloat, EmptyRangeAndExactMapping) {
  const int expected = firstRaw(11u);
  setRandSeed(11u);
  EXPECT_EQ(rnd(2.5f, 2.5f), 2.5f);
  // Equal bounds must use up no draw, so the first raw value is still to come.
  EXPECT_EQ(rawRand(), expected);
  // raw / 32767 * range + smaller, in single precision
  for (unsigned seed : {3u, 4u, 5u}) {
    const int raw = firstRaw(seed);
    setRandSeed(seed);
    // Exact equality needs the same float steps in the same order. The smaller bound is -4 and the
    // range 10, so raw 0 maps to -4 and raw 32767 to 6.
    const float want = static_cast<float>(raw) / 32767.0f * 10.0f + -4.0f;
    EXPECT_EQ(rnd(6.0f, -4.0f), want);
  }
}

TEST(RandFloat, ReversedUnitRangeReachesBothEnds) {
  bool sawLow = false, sawHigh = false;
  setRandSeed(123u);
  // Only raw 0 gives exactly 0 and only raw 32767 exactly 1, hence the many draws allowed.
  for (int i = 0; i < 3000000 && !(sawLow && sawHigh); ++i) {
    const float v = rnd(1.0f, 0.0f);
    ASSERT_THAT(v, InRange(0.0f, 1.0f));
    sawLow |= v == 0.0f;
    sawHigh |= v == 1.0f;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh);
}

}  // namespace
