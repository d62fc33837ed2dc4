/*
 * Pins the results of the random generator, sine table, text hashes, integer square root and
 * facing search, so that a change in rounding or word order shows at once. The tests share no
 * state; random_next advances the seed it is given. Where a rule can be written down, a whole
 * range is compared with it, otherwise chosen examples stand for it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/fixed_math.h"
#include "core/random.h"

namespace {

// The states in SmallStates return their old second word, but the all-zero state returns 19883
// instead of 0. The next draw then returns 1874, the second word left by the first.
TEST(RandomNext, SequenceFromTheZeroState) {
  random_seed seed = {{0, 0}};
  EXPECT_EQ(random_next(seed), 19883);
  EXPECT_EQ(seed.w[0], 19883);
  EXPECT_EQ(seed.w[1], 1874);
  for (std::uint16_t expected : {1874, 61871, 61958, 23289}) EXPECT_EQ(random_next(seed), expected);
}

TEST(RandomNext, SmallStates) {
  random_seed seed = {{0, 1}};
  EXPECT_EQ(random_next(seed), 1);
  EXPECT_EQ(seed.w[0], 1);
  EXPECT_EQ(seed.w[1], 1);
  // an odd first word folds in D028
  seed = {{1, 0}};
  EXPECT_EQ(random_next(seed), 0);
  EXPECT_EQ(seed.w[1], 0xD028);
}

// Values are floored, not cut toward zero: about 659.67 becomes 659 at index 1, while its negative
// becomes -660 at 129.
TEST(SineTable, NamedEntries) {
  struct entry {
    int index;
    std::int32_t value;
  };
  for (entry e : {entry{0, 0},
                  {1, 659},
                  {32, 19007},
                  {64, 26880},
                  {128, 0},
                  {129, -660},
                  {192, -26880},
                  {255, -660}})
    EXPECT_EQ(sine_table[e.index], e.value) << e.index;
}

TEST(SineTable, EveryEntryIsTheFlooredSine) {
  for (int i = 0; i < 256; ++i) {
    if (i == 0 || i == 128) continue;  // sin is exactly 0 there; floating point says otherwise
    double exact = 26880.0 * std::sin(2.0 * M_PI * i / 256.0);
    // The tiny addition keeps a product that rounding left just below a whole number from being
    // floored one too low.
    EXPECT_EQ(sine_table[i], static_cast<std::int32_t>(std::floor(exact + 1e-9))) << i;
  }
}

TEST(Hash, TextAndString) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(text_hash(abc, 3), 757715023);
  EXPECT_EQ(text_hash(abc, 0), 0);
  // Null gives -1, which no text can produce because hashes are never negative; an empty string
  // gives 0.
  EXPECT_EQ(string_hash(nullptr), -1);
  EXPECT_EQ(string_hash(""), 0);
  EXPECT_EQ(string_hash("abc"), 757715023);
  // never negative, even for long high-bit texts
  std::uint8_t high[64];
  // The cast wraps after 255, so the bytes run from 200 to 255 and then from 0 to 7.
  for (int i = 0; i < 64; ++i) high[i] = static_cast<std::uint8_t>(200 + i);
  for (int n = 0; n <= 64; ++n) EXPECT_GE(text_hash(high, n), 0);
}

TEST(Isqrt16, RootsAndTheOneBelowSquareCases) {
  struct root_case {
    std::uint32_t n;
    std::uint16_t root;
  };
  for (root_case c : {root_case{0, 0},
                      {1, 1},
                      {2, 1},
                      {3, 2},
                      {4, 2},
                      {8, 3},
                      {9, 3},
                      {15, 4},
                      {16, 4},
                      {17, 4},
                      {65535, 256},
                      {65536, 256},
                      {131070, 362}})
    EXPECT_EQ(isqrt16(c.n), c.root) << c.n;
}

TEST(Isqrt16, FloorRootExceptJustBelowASquare) {
  // 0 = 1 * 1 - 1 is the exception to the exception: the estimate reaches 0 first
  for (std::uint32_t n = 1; n <= 2 * 65535; ++n) {
    std::uint32_t floor_root = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(n)));
    // For n = 8 the floor root is 2 and 3 * 3 equals n + 1, so 3 is expected; for n = 7 it stays
    // 2.
    std::uint32_t expected =
        (floor_root + 1) * (floor_root + 1) == n + 1 ? floor_root + 1 : floor_root;
    ASSERT_EQ(isqrt16(n), expected) << n;
  }
}

// The first step shapes the result: from 10 toward (100, 0), steps 0, 3 and 6 end at 0, 3 and 10.
// With step 0 the distant cases turn by 47, as from 64 to 17 or from 200 to 153. A zero vector
// keeps the start.
TEST(FacingToward, Examples) {
  struct facing_case {
    std::int32_t vx, vy;
    std::uint8_t start;
    std::uint32_t first_step;
    std::uint8_t expected;
  };
  for (facing_case c : {facing_case{100, 0, 10, 0, 0},
                        {100, 0, 10, 3, 3},
                        {100, 0, 64, 0, 17},
                        {0, 0, 77, 0, 77},
                        {100, 0, 10, 6, 10},
                        {100, 0, 10, 9, 10},
                        {0, 100, 0, 0, 47},
                        {-100, 0, 200, 0, 153}})
    EXPECT_EQ(facing_toward(c.vx, c.vy, c.start, c.first_step), c.expected)
        << c.vx << "," << c.vy << " from " << int(c.start) << " step " << c.first_step;
}

}  // namespace
