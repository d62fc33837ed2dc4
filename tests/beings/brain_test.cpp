/*
 * Checks the brain step and the whole brain pass byte for byte against a slow, plain version of
 * the same rule. The BrainStep tests run brain_step on loose grids beside reference_step, with
 * some bytes worked out by hand. The BrainsCycle tests build a small world and run brains_cycle,
 * which picks each being's triple, draws noise from its seed and steps its grid. Expected grids
 * must be worked out before the pass, because they start from the grid and seed that the pass
 * changes.
 */
#include "beings/brain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "beings/being.h"
#include "core/random.h"
#include "land/landscape.h"
#include "world/simulation.h"
#include "world/world_block.h"

namespace {

// Cells in one half of a grid, 32 * 32 * 32. A grid is two such halves in one buffer: the current
// cells, then at cells + i the value cell i had before the last step.
constexpr std::uint32_t cells = 32768;

// Weights in 1024ths: c0 for the sum of the six neighbours, c1 + c2 for the cell's own value, and
// c2 again, subtracted, for its previous value.
struct triple {
  std::uint16_t c0, c1, c2;
};

// The rule written the plain way: 64-bit sums, an explicit floor and a wrapped byte, every
// neighbour index taken mod 32768 without shortcuts.
void reference_step(std::vector<std::uint8_t>& g, triple t) {
  // The sweep runs upwards and writes in place, so a cell sees new values in neighbours already
  // passed and old ones in those still to come. Another order, or a second buffer, would give
  // different bytes.
  for (std::int64_t i = 0; i < cells; ++i) {
    std::int64_t sum = 0;
    for (std::int64_t d : {1, 32, 1024}) {
      sum += g[static_cast<std::size_t>((i + d) % cells)];
      // Adding cells first keeps the index from going negative: for i = 0 and d = 1 it is 32767.
      sum += g[static_cast<std::size_t>((i - d + cells) % cells)];
    }
    const std::int64_t value = g[static_cast<std::size_t>(i)];
    // Read before the next line overwrites it with the current value.
    const std::int64_t previous = g[static_cast<std::size_t>(cells + i)];
    g[static_cast<std::size_t>(cells + i)] = static_cast<std::uint8_t>(value);
    const std::int64_t total = t.c0 * sum + (std::int64_t{t.c1} + t.c2) * value - t.c2 * previous;
    std::int64_t floored = total / 1024;
    // Division truncates towards zero, so a negative total with a remainder needs one less: -37230
    // / 1024 gives -36, and the floor is -37.
    if (total % 1024 != 0 && total < 0) floored -= 1;
    // The remainder of a negative number is negative or zero, hence the added 256: -37 becomes
    // 219.
    g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(((floored % 256) + 256) % 256);
  }
}

// Fills both halves, so the previous values count from the first step. The same seed gives the
// same grid, which keeps failures repeatable.
std::vector<std::uint8_t> random_grid(std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> g(2 * cells);
  for (std::uint8_t& cell : g) cell = static_cast<std::uint8_t>(generator() & 255);
  return g;
}

void step(std::vector<std::uint8_t>& g, triple t) {
  brain_step(g.data(), t.c0, t.c1, t.c2);
}

// These two must stay equal to the six numbers add_being stores, since the BrainsCycle tests
// expect their results. Where all cells and previous values equal v, the total is (6 * c0 + c1) *
// v, so awake gives 1026 / 1024 of v and asleep 1017 / 1024.
constexpr triple awake_triple{171, 0, 146};
constexpr triple asleep_triple{86, 501, 73};

TEST(BrainStep, ZeroGridStaysZeroWithAnyCoefficients) {
  for (triple t : {awake_triple, asleep_triple, triple{65535, 65535, 65535}, triple{0, 0, 0},
                   triple{1, 2, 3}}) {
    std::vector<std::uint8_t> g(2 * cells, 0);
    step(g, t);
    EXPECT_EQ(g, std::vector<std::uint8_t>(2 * cells, 0)) << t.c0 << " " << t.c1 << " " << t.c2;
  }
}

// The total is 1024 * value, which shifts back to the value itself. The previous half still
// changes, so stepping with this triple is not the same as leaving the grid alone.
TEST(BrainStep, IdentityTripleKeepsCellsAndCopiesThemToPrevious) {
  std::vector<std::uint8_t> g = random_grid(7);
  const std::vector<std::uint8_t> before = g;
  step(g, {0, 1024, 0});
  EXPECT_TRUE(std::equal(g.begin(), g.begin() + cells, before.begin()));
  EXPECT_TRUE(std::equal(g.begin() + cells, g.end(), before.begin()));
}

TEST(BrainStep, ZeroTripleClearsCellsAndKeepsTheOldOnesAsPrevious) {
  std::vector<std::uint8_t> g = random_grid(8);
  const std::vector<std::uint8_t> before = g;
  step(g, {0, 0, 0});
  EXPECT_TRUE(std::all_of(g.begin(), g.begin() + cells, [](std::uint8_t v) { return v == 0; }));
  EXPECT_TRUE(std::equal(g.begin() + cells, g.end(), before.begin()));
}

TEST(BrainStep, SingleCellSpreadsWithNewValuesOfLowerNeighbours) {
  std::vector<std::uint8_t> g(2 * cells, 0);
  g[0] = 255;
  std::vector<std::uint8_t> expected = g;
  step(g, awake_triple);
  reference_step(expected, awake_triple);
  // The whole grid is compared first; the bytes below are worked out by hand, so a mistake shared
  // by brain_step and reference_step would show there.
  EXPECT_EQ(g, expected);

  EXPECT_EQ(g[0], 36);           // (146 * 255) >> 10
  EXPECT_EQ(g[cells + 0], 255);  // the old value moved to the previous half
  EXPECT_EQ(g[1], 6);            // sees cell 0's new 36, which gives 6; the old 255 would give 42
  EXPECT_EQ(g[2], 1);            // sees cell 1's new 6
  EXPECT_EQ(g[32], 6);
  EXPECT_EQ(g[1024], 6);
  EXPECT_EQ(g[cells - 1], 6);     // its neighbour 0 across the ring is already new
  EXPECT_EQ(g[cells - 1024], 6);  // the plane z = 31 touches z = 0
}

TEST(BrainStep, NegativeAndLargeResultsKeepTheirLowByte) {
  struct byte_case {
    triple t;
    std::uint8_t value, previous, expected;
  };
  // -146 * 255 = -37230, floored to -37 after the shift, stored as 219; 2048 * 150 >> 10 = 300,
  // stored as 44; -65535 * 255 >> 10 floors to -16320, stored as 64.
  for (const byte_case& c :
       {byte_case{awake_triple, 0, 255, 219}, byte_case{{0, 2048, 0}, 150, 0, 44},
        byte_case{{0, 0, 65535}, 0, 255, 64}, byte_case{{0, 1024, 0}, 77, 3, 77}}) {
    // All other cells stay zero in each case, because either c0 is 0 or the cell's own value is 0.
    // The result at 5000 therefore depends on its value and previous value alone.
    std::vector<std::uint8_t> g(2 * cells, 0);
    g[5000] = c.value;
    g[cells + 5000] = c.previous;
    step(g, c.t);
    EXPECT_EQ(g[5000], c.expected) << int{c.value} << " " << int{c.previous};
    EXPECT_EQ(g[cells + 5000], c.value);
  }
}

TEST(BrainStep, MatchesThePlainRuleOnRandomGrids) {
  std::uint32_t seed = 100;
  // The triples (192, 82, 0) and (0, 500, 91) are what modes 2 and 1 make of the awake triple.
  for (triple t : {awake_triple, asleep_triple, triple{65535, 65535, 65535}, triple{192, 82, 0},
                   triple{0, 500, 91}, triple{3, 65535, 1}, triple{40000, 0, 65535}}) {
    std::vector<std::uint8_t> g = random_grid(seed++);
    std::vector<std::uint8_t> expected = g;
    // From the second round on, the previous values are those the step itself wrote, so an error
    // in that half reaches the cells too.
    for (int round = 0; round < 3; ++round) {
      step(g, t);
      reference_step(expected, t);
    }
    EXPECT_EQ(g, expected) << t.c0 << " " << t.c1 << " " << t.c2;
  }
}

TEST(BrainStep, MatchesThePlainRuleForArbitraryCoefficients) {
  // The value's weight c1 + c2 may exceed 16 bits and be odd or even; the neighbour weight may
  // be anything up to 65535.
  std::vector<triple> triples = {{5, 65535, 2}, {65535, 1, 65534}, {1, 0, 1},
                                 {65535, 0, 0}, {0, 65535, 0},     {32768, 32767, 32769}};
  // The listed sums c1 + c2 lie around the 16-bit edge: 1 + 65534 = 65535 still fits, while 32767
  // + 32769 = 65536 would be cut to 0. The fixed seed draws the same ten further triples on every
  // run.
  std::mt19937 generator(2024);
  for (int k = 0; k < 10; ++k) {
    triples.push_back({static_cast<std::uint16_t>(generator()),
                       static_cast<std::uint16_t>(generator()),
                       static_cast<std::uint16_t>(generator())});
  }
  std::uint32_t seed = 500;
  for (triple t : triples) {
    std::vector<std::uint8_t> g = random_grid(seed++);
    std::vector<std::uint8_t> expected = g;
    step(g, t);
    reference_step(expected, t);
    EXPECT_EQ(g, expected) << t.c0 << " " << t.c1 << " " << t.c2;
  }
}

// A world of hand-set beings on a flat island, at day (everyone awake) or at night (a being on
// land that is fed and still sleeps).
class BrainsCycle : public ::testing::Test {
 protected:
  // Flat ground of height 200 puts every being on land, and time 600 is day, so beings use their
  // first triple unless a test changes the time.
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    std::memset(landscape_topography(*sim.w.land), 200, map_cells);
    sim.w.land->time = 600;
  }
  void TearDown() override { world_block_release(sim); }

  // Takes the next slot and sets just the fields the pass tests depend on; the slot keeps the
  // brain region it already holds. Energy 2000 and speed 0 are what let the being sleep at night.
  // The reference points into the world's table, so it stays good while more beings are added.
  being& add_being(std::uint16_t seed0, std::uint16_t seed1) {
    being& b = sim.w.beings[sim.w.number_beings++];
    b.location_x = 1000;
    b.location_y = 1000;
    b.energy = 2000;
    b.speed = 0;
    b.seed = {{seed0, seed1}};
    const std::uint16_t state[6] = {171, 0, 146, 86, 501, 73};
    std::memcpy(b.brain_state, state, sizeof state);
    return b;
  }

  // Works by pointer distance, so b must be the being in the table itself and not a copy of it.
  std::uint32_t slot_of(const being& b) const {
    return static_cast<std::uint32_t>(&b - sim.w.beings);
  }
  std::vector<std::uint8_t> grid_of(const being& b) const {
    std::vector<std::uint8_t> g(2 * cells);
    brain_grid_copy_out(sim.w, slot_of(b), g.data());
    return g;
  }
  void fill_grid(const being& b, std::uint32_t seed) {
    const std::vector<std::uint8_t> g = random_grid(seed);
    brain_grid_copy_in(sim.w, slot_of(b), g.data());
  }

  // What the pass should make of one being's grid: the noise from its seed, then the rule.
  std::vector<std::uint8_t> expected_grid(const being& b, triple t) const {
    std::vector<std::uint8_t> g = grid_of(b);
    // A copy, so that working out the expectation leaves the being's own seed for the pass to draw
    // from.
    random_seed s = b.seed;
    const std::uint16_t r1 = random_next(s);
    const std::uint16_t r2 = random_next(s);
    // The first draw picks the cell and the second gives its byte. The noise goes in before the
    // step, so it affects the neighbours and ends up in the previous half.
    g[r1 % cells] = static_cast<std::uint8_t>(r2 % 256);
    reference_step(g, t);
    return g;
  }

  simulation sim;
};

TEST_F(BrainsCycle, AwakeBeingsUseTheFirstTripleAndSleepersTheSecond) {
  being& first = add_being(11, 12);
  being& second = add_being(13, 14);
  fill_grid(first, 1);
  fill_grid(second, 2);

  struct phase {
    std::uint16_t time;
    triple t;
  };
  // The night phase carries on from the grids and seeds the day phase left, which is why the
  // expectations are worked out afresh in each round.
  for (phase p : {phase{600, awake_triple}, phase{0, asleep_triple}}) {
    sim.w.land->time = p.time;
    const std::vector<std::uint8_t> want_first = expected_grid(first, p.t);
    const std::vector<std::uint8_t> want_second = expected_grid(second, p.t);
    // A step takes exactly two draws from the being's seed.
    random_seed seed_after = first.seed;
    random_next(seed_after);
    random_next(seed_after);
    brains_cycle(sim.w, brain_mode::triple);
    EXPECT_EQ(grid_of(first), want_first) << "time " << p.time;
    EXPECT_EQ(grid_of(second), want_second) << "time " << p.time;
    EXPECT_EQ(first.seed.w[0], seed_after.w[0]);
    EXPECT_EQ(first.seed.w[1], seed_after.w[1]);
  }
}

TEST_F(BrainsCycle, EveryBeingOfATableStepsAsIfAlone) {
  // Tables of 1 to 9 beings, with frozen brains among them and coefficients of every size: each
  // grid must come out exactly as its own noise and step make it, whatever its neighbours.
  std::mt19937 generator(77);
  std::uint32_t grid_seed = 200;
  for (std::uint32_t beings = 1; beings <= 9; ++beings) {
    // Emptying the table makes add_being reuse the slots from 0, so being k below is always in
    // slot k.
    sim.w.number_beings = 0;
    std::vector<std::vector<std::uint8_t>> want;
    std::vector<random_seed> seeds_after;
    for (std::uint32_t k = 0; k < beings; ++k) {
      being& b = add_being(static_cast<std::uint16_t>(generator()),
                           static_cast<std::uint16_t>(generator()));
      triple t{static_cast<std::uint16_t>(generator() % 700),
               static_cast<std::uint16_t>(generator()), static_cast<std::uint16_t>(generator())};
      const bool frozen = generator() % 3 == 0;
      if (frozen) t = {0, 1024, 0};
      // Only the first triple is replaced, as it is day and everyone is awake.
      b.brain_state[0] = t.c0;
      b.brain_state[1] = t.c1;
      b.brain_state[2] = t.c2;
      fill_grid(b, grid_seed++);
      random_seed after = b.seed;
      if (frozen) {
        // A frozen being keeps both halves and its seed as they were. Stepping it with the
        // identity triple would instead add noise and overwrite the previous half.
        want.push_back(grid_of(b));
      } else {
        want.push_back(expected_grid(b, t));
        random_next(after);
        random_next(after);
      }
      seeds_after.push_back(after);
    }
    brains_cycle(sim.w, brain_mode::triple);
    for (std::uint32_t k = 0; k < beings; ++k) {
      const being& b = sim.w.beings[k];
      EXPECT_EQ(grid_of(b), want[k]) << "being " << k << " of " << beings;
      EXPECT_EQ(b.seed.w[0], seeds_after[k].w[0]) << "being " << k << " of " << beings;
      EXPECT_EQ(b.seed.w[1], seeds_after[k].w[1]) << "being " << k << " of " << beings;
    }
  }
}

TEST_F(BrainsCycle, FrozenTripleIsSkippedWithoutDrawing) {
  being& frozen = add_being(21, 22);
  being& other = add_being(23, 24);
  frozen.brain_state[0] = 0;
  frozen.brain_state[1] = 1024;
  frozen.brain_state[2] = 0;
  // Frozen only while asleep: by day this being steps with its awake triple.
  other.brain_state[3] = 0;
  other.brain_state[4] = 1024;
  other.brain_state[5] = 0;
  fill_grid(frozen, 3);
  fill_grid(other, 4);
  const std::vector<std::uint8_t> frozen_before = grid_of(frozen);
  const std::vector<std::uint8_t> other_want = expected_grid(other, awake_triple);
  const random_seed frozen_seed = frozen.seed;

  brains_cycle(sim.w, brain_mode::triple);
  EXPECT_EQ(grid_of(frozen), frozen_before);
  EXPECT_EQ(frozen.seed.w[0], frozen_seed.w[0]);
  EXPECT_EQ(frozen.seed.w[1], frozen_seed.w[1]);
  EXPECT_EQ(grid_of(other), other_want);

  // At night the roles swap.
  sim.w.land->time = 0;
  const std::vector<std::uint8_t> other_before = grid_of(other);
  // The second triple of this being is still the one add_being gave it, so at night it draws noise
  // and steps.
  const std::vector<std::uint8_t> frozen_want = expected_grid(frozen, asleep_triple);
  brains_cycle(sim.w, brain_mode::triple);
  EXPECT_EQ(grid_of(other), other_before);
  EXPECT_EQ(grid_of(frozen), frozen_want);
}

TEST_F(BrainsCycle, NoiseIndexWrapsIntoTheCurrentHalf) {
  // The first draw returns the second seed word: 32768 + 5 lands on cell 5 (x 5, y 0, z 0).
  being& b = add_being(1, 32768 + 5);
  random_seed s = b.seed;
  ASSERT_EQ(random_next(s), 32768 + 5);
  const std::uint8_t noise = static_cast<std::uint8_t>(random_next(s) & 255);
  // With a zero byte the noise could not be told from the empty grid around it.
  ASSERT_NE(noise, 0);
  // This triple copies each cell's own value and ignores the neighbours, so the grid shows
  // exactly where the noise went.
  b.brain_state[0] = 0;
  // 1023 + 1 gives the value a weight of 1024, and the previous values are zero here, so nothing
  // is subtracted. The plain (0, 1024, 0) would not do: the pass skips it without drawing noise.
  b.brain_state[1] = 1023;
  b.brain_state[2] = 1;

  brains_cycle(sim.w, brain_mode::triple);
  std::vector<std::uint8_t> want(2 * cells, 0);
  want[5] = noise;
  // The step copies the noisy cell into the previous half, so the byte appears in both. Elsewhere
  // the region must have started as zeros.
  want[cells + 5] = noise;
  EXPECT_EQ(grid_of(b), want);
}

TEST_F(BrainsCycle, ModeChoosesTheCoefficients) {
  struct mode_case {
    std::uint8_t mode;
    triple coefficients;  // from the awake triple (171, 0, 146)
  };
  std::uint32_t seed = 30;
  // Mode 3 takes the triple as it is. Mode 2 scales c0 to 1539 >> 3 = 192 and uses 82 and 0 for
  // the rest; mode 1 uses 0 and 500 and scales c2 to 730 >> 3 = 91. Mode 0 and the unknown 200 use
  // zeros, which still draw noise and step.
  for (mode_case c : {mode_case{3, awake_triple}, mode_case{2, {(171 * 9) >> 3, 82, 0}},
                      mode_case{1, {0, 500, (146 * 5) >> 3}}, mode_case{0, {0, 0, 0}},
                      mode_case{200, {0, 0, 0}}}) {
    sim.w.number_beings = 0;
    being& b = add_being(41, 42);
    fill_grid(b, seed++);
    const std::vector<std::uint8_t> want = expected_grid(b, c.coefficients);
    brains_cycle(sim.w, static_cast<brain_mode>(c.mode));
    EXPECT_EQ(grid_of(b), want) << "mode " << int{c.mode};
  }
}

TEST_F(BrainsCycle, ModeTwoKeepsTheScaledWeightToSixteenBits) {
  being& b = add_being(51, 52);
  b.brain_state[0] = 65535;  // 65535 * 9 >> 3 = 73726, kept as 8190
  fill_grid(b, 60);
  const std::vector<std::uint8_t> want = expected_grid(b, {8190, 82, 0});
  brains_cycle(sim.w, brain_mode::excited);
  EXPECT_EQ(grid_of(b), want);
}

TEST_F(BrainsCycle, EachBeingStepsTheRegionItHoldsAndOnlyLiveSlotsStep) {
  being& first = add_being(61, 62);
  being& second = add_being(63, 64);
  // After compaction a slot may hold any region; the pass follows the reference.
  std::swap(first.brain, second.brain);
  // Filled after the swap, so each grid goes into the region its slot now holds.
  fill_grid(first, 70);
  fill_grid(second, 71);
  // Slot 2 lies just past the two live beings. Its seed and nonzero c0 make sure that a pass
  // running one slot too far would change its grid and seed.
  being& unused = sim.w.beings[2];
  unused.seed = {{65, 66}};
  unused.brain_state[0] = 171;
  fill_grid(unused, 72);
  const std::vector<std::uint8_t> unused_before = grid_of(unused);
  const std::vector<std::uint8_t> want_first = expected_grid(first, awake_triple);
  const std::vector<std::uint8_t> want_second = expected_grid(second, awake_triple);

  brains_cycle(sim.w, brain_mode::triple);
  EXPECT_EQ(grid_of(first), want_first);
  EXPECT_EQ(grid_of(second), want_second);
  EXPECT_EQ(grid_of(unused), unused_before);
  EXPECT_EQ(unused.seed.w[0], 65);
}

}  // namespace
