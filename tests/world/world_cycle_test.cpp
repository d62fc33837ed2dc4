#include "world/world_cycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "core/random.h"
#include "land/landscape.h"
#include "world/flat_island.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_open.h"
#include "world/world_state.h"

namespace {

using WorldStep = flat_island_world;

TEST_F(WorldStep, LastBeingDyingAsksForEveryViewAndCountsNothing) {
  // Awake and still on land, it pays 1 for the cycle and has only 1 to give.
  add(3000, 3000, male_id, 1);
  add(9000, 9000, female_id, 1);
  sim.w.selected_being = 1;
  sim.w.sighting_flag = 1;

  EXPECT_EQ(world_step(sim), 255);
  EXPECT_EQ(sim.w.number_beings, 0u);
  EXPECT_EQ(sim.w.selected_being, -1);
  EXPECT_EQ(sim.engine.being_steps_sum, 40);
  EXPECT_EQ(sim.w.sighting_flag, 0);
  EXPECT_EQ(sim.w.land->time, 601);  // the clock still advanced

  // A world with no being left stays that way, cycle after cycle.
  EXPECT_EQ(world_step(sim), 255);
  EXPECT_EQ(sim.engine.being_steps_sum, 40);
}

TEST_F(WorldStep, NoBeingAwakeGivesNineAndEveryStateZero) {
  sim.w.land->time = 100;  // night
  for (std::uint16_t k = 0; k < 3; ++k) {
    being& b =
        add(static_cast<std::uint16_t>(1000 + 2000 * k), 5000, k == 1 ? female_id : male_id, 2000);
    b.state = 0x7F;
  }
  random_seed expected_seed = sim.w.beings[0].seed;
  random_next(expected_seed);  // the brain's two noise draws, and nothing from steering
  random_next(expected_seed);
  sim.w.sighting_flag = 1;

  EXPECT_EQ(world_step(sim), 9);
  ASSERT_EQ(sim.w.number_beings, 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(sim.w.beings[i].state, 0) << i;
  EXPECT_EQ(sim.w.beings[0].seed.w[0], expected_seed.w[0]);
  EXPECT_EQ(sim.w.beings[0].seed.w[1], expected_seed.w[1]);
  EXPECT_EQ(sim.engine.being_steps_sum, 43);
  EXPECT_EQ(sim.w.sighting_flag, 0);
}

TEST_F(WorldStep, AwakeBeingsAreSteeredAndSleepersAreNot) {
  sim.w.land->time = 100;
  being& sleeper = add(1000, 1000, male_id, 2000);
  being& swimmer = add(8000, 8000, male_id, 2000);  // a being in water never sleeps
  make_water(8000, 8000);
  sleeper.state = 0x7F;

  EXPECT_EQ(world_step(sim), 13);
  EXPECT_EQ(sleeper.state, 0);
  EXPECT_NE(swimmer.state & state_awake, 0);
  EXPECT_NE(swimmer.state & state_swimming, 0);
}

TEST_F(WorldStep, DeadAreRemovedBeforeSteeringAndCounting) {
  add(3000, 3000, male_id, 1);  // dies this cycle
  add(6000, 3000, male_id, 3000);
  add(9000, 3000, male_id, 3000);
  sim.w.selected_being = 2;

  EXPECT_EQ(world_step(sim), 13);
  ASSERT_EQ(sim.w.number_beings, 2u);
  EXPECT_EQ(sim.w.selected_being, 1);  // the selection follows its being down the table
  EXPECT_EQ(sim.w.beings[1].location_x, 9000);
  EXPECT_EQ(sim.engine.being_steps_sum, 42);
  for (std::uint32_t i = 0; i < 2; ++i) EXPECT_NE(sim.w.beings[i].state & state_awake, 0);
}

TEST_F(WorldStep, ChildBornDuringThePassIsSteeredInTheSamePass) {
  // A grown female and a male on the same spot: she gives birth while she is steered, and her
  // child, appended in slot 2, is taken later in the same pass.
  being& mother = add(4000, 4000, female_id, 3000);
  add(4000, 4000, male_id, 3000);

  EXPECT_EQ(world_step(sim), 13);
  ASSERT_EQ(sim.w.number_beings, 3u);
  EXPECT_NE(mother.state & state_reproducing, 0);
  const being& child = sim.w.beings[2];
  EXPECT_EQ(child.date_of_birth, 100);
  EXPECT_NE(child.state & state_awake, 0) << "a child left unsteered keeps the state 0 of birth";
  EXPECT_EQ(sim.w.sighting_flag, 1);
  EXPECT_EQ(sim.engine.being_steps_sum, 42);  // counted before the pass: two beings
}

TEST_F(WorldStep, EqualWorldsStayEqual) {
  add(4000, 4000, female_id, 3000);
  add(4000, 4100, male_id, 3000);
  add(9000, 2000, male_id, 1500);
  make_water(9000, 2000);
  std::uint8_t* block = sim.engine.block;
  const std::size_t bytes = world_block_bytes_used(sim);
  std::vector<std::uint8_t> start(block + view_area_bytes, block + bytes);
  const world start_world = sim.w;

  std::vector<std::uint8_t> results[2];
  std::vector<std::uint8_t> ends[2];
  for (int run = 0; run < 2; ++run) {
    std::memcpy(block + view_area_bytes, start.data(), start.size());
    sim.w = start_world;
    for (int cycle = 0; cycle < 200; ++cycle) results[run].push_back(world_step(sim));
    ends[run].assign(block + view_area_bytes, block + bytes);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_NE(ends[0], start);
}

}  // namespace

namespace {

// An opened island run for a few hours of world time: every cycle keeps the table's promises,
// and the same seed replays the same world.
TEST(WorldStepOpened, CyclesKeepTheTableValidAndReplayFromTheSeed) {
  std::vector<std::uint8_t> ends[2];
  std::vector<std::uint8_t> results[2];
  for (int run = 0; run < 2; ++run) {
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, 4242), nullptr);
    const world& w = sim.w;
    const std::uint32_t start_beings = w.number_beings;
    ASSERT_GT(start_beings, 0u);
    for (int cycle = 0; cycle < 200; ++cycle) {
      const std::uint8_t flags = world_step(sim);
      results[run].push_back(flags);
      ASSERT_TRUE(flags == 9 || flags == 13 || flags == 255) << int{flags};
      ASSERT_LT(w.number_beings, w.max_beings);
      ASSERT_EQ(w.selected_being == -1, w.number_beings == 0);
      if (w.number_beings > 0) {
        ASSERT_LT(static_cast<std::uint32_t>(w.selected_being), w.number_beings);
      }
      for (std::uint32_t i = 0; i < w.number_beings; ++i) {
        ASSERT_NE(w.beings[i].energy, 0) << "slot " << i << " cycle " << cycle;
      }
    }
    EXPECT_EQ(sim.w.land->time, 200);
    ends[run] = world_state_bytes(sim);
    world_release(sim);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_TRUE(ends[0] == ends[1]) << "the same seed gave two different worlds";
}

}  // namespace
