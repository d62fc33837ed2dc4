/*
 * Runs a crowd of randomly filled beings on a random island and checks the table after each cycle,
 * then repeats a run to see that equal seeds end in equal records. scatter fills heights and
 * beings from one seed taken by value, and run steps the world and asserts the limits. Both work
 * on the fixture's world, so scatter has to come first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "beings/being_birth.h"
#include "beings/being_cycle.h"
#include "beings/being_table.h"
#include "core/random.h"
#include "island_fixture.h"

namespace {

// A rough island from a fixed seed and a crowd of beings at random, run for days: the
// invariants every other part relies on must hold after every cycle.
class BeingCycleRun : public island_fixture {
 protected:
  void scatter(random_seed seed, std::uint32_t count) {
    for (std::uint32_t i = 0; i < map_cells; ++i) {
      const std::uint16_t v = random_next(seed);
      // Odd draws give heights 120 to 183 and even ones 100 to 227, so land and water cells lie
      // mixed.
      heights[i] = static_cast<std::uint8_t>((v & 1) ? 120 + (v >> 10) : 100 + (v >> 9));
    }
    for (std::uint32_t n = 0; n < count; ++n) {
      being& b = being_add(random_next(seed) & 16383, random_next(seed) & 16383,
                           static_cast<std::uint8_t>(random_next(seed)), random_next(seed));
      b.speed = static_cast<std::uint8_t>(random_next(seed) % 40);
      b.energy = static_cast<std::uint16_t>(random_next(seed) % 5000 + 1);
      // Birth dates above the current day 20000 belong to the century before, as dates wrap after
      // 36400 days.
      b.date_of_birth = static_cast<std::uint16_t>(random_next(seed) % 36400);
      b.seed = random_seed{{random_next(seed), random_next(seed)}};
    }
    land->date = 20000;
  }

  void run(std::uint32_t cycles) {
    for (std::uint32_t c = 0; c < cycles; ++c) {
      sim.w.sighting_flag = 0;
      beings_cycle_by_hand(sim);
      // Has to precede the checks: energy stops at 0 for the dead, and a record left at 0 would
      // fail the assertion below.
      beings_remove_dead(sim.w);
      ASSERT_LT(sim.w.number_beings, sim.w.max_beings);
      for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
        const being& b = sim.w.beings[i];
        ASSERT_LE(b.location_x, 16383) << "cycle " << c << " slot " << i;
        ASSERT_LE(b.location_y, 16383) << "cycle " << c << " slot " << i;
        ASSERT_LE(b.speed, 39) << "cycle " << c << " slot " << i;
        ASSERT_NE(b.energy, 0) << "cycle " << c << " slot " << i;
        // Every steered being carries the awake bit; a sleeping one carries nothing.
        ASSERT_TRUE(b.state == 0 || (b.state & state_awake) != 0);
      }
    }
  }
};

TEST_F(BeingCycleRun, InvariantsHoldOverThreeDays) {
  scatter(random_seed{{4711, 815}}, 60);
  run(3 * minutes_per_day);
}

TEST_F(BeingCycleRun, EqualStartsGiveEqualWorlds) {
  scatter(random_seed{{123, 456}}, 40);
  run(minutes_per_day);
  const std::uint32_t count = sim.w.number_beings;
  std::vector<being> first(sim.w.beings, sim.w.beings + count);

  world_block_release(sim);
  ASSERT_NE(world_allocate(sim), nullptr);
  // Both fixture pointers still refer to the released block and must be set again before scatter
  // writes through them.
  land = sim.w.land;
  heights = landscape_topography(*land);
  scatter(random_seed{{123, 456}}, 40);
  run(minutes_per_day);
  ASSERT_EQ(sim.w.number_beings, count);
  EXPECT_EQ(std::memcmp(first.data(), sim.w.beings, count * sizeof(being)), 0);
}

}  // namespace
