/*
 * Checks one frame of the running world: world_frame takes the pending refresh flags, a mask of
 * visible views, a pause setting and the current time, and returns the views to redraw. Unless
 * paused, it also runs a cycle, whose flags join the pending ones before the mask is applied. The
 * count of being steps is gathered over a period and handed on when the period closes, paused or
 * not. The tests compare raw bytes of the block to tell a change in the world from a change in the
 * views.
 */
#include "world/world_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "beings/being.h"
#include "land/landscape.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"

namespace {

// A flat island at 200 by day with three awake beings on it, the views erased.
class world_frame_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    std::memset(landscape_topography(*sim.w.land), 200, map_cells);
    sim.w.land->time = 600;
    sim.w.ratio_female = 1;
    sim.w.ratio_male = 1;
    for (std::uint16_t k = 0; k < 3; ++k) {
      being& b = sim.w.beings[sim.w.number_beings++];
      b.location_x = static_cast<std::uint16_t>(3000 + 2500 * k);
      b.location_y = 5000;
      b.energy = 3000;
      b.id_number = 0x5A02;
      b.seed = {{static_cast<std::uint16_t>(k + 1), 77}};
    }
    sim.w.selected_being = 0;
    // With the views at a known 255, a test can tell that a frame has drawn something.
    bytes_erase(world_view_buffers(sim).meters, view_area_bytes);
  }
  void TearDown() override { world_release(sim); }

  // Covers the bytes from the end of the views through the three live records. The brain grids lie
  // after the table and are not part of the comparison.
  std::vector<std::uint8_t> world_bytes() const {
    const std::uint8_t* block = sim.engine.block;
    return std::vector<std::uint8_t>(block + view_area_bytes,
                                     block + being_table_offset + 3 * sizeof(being));
  }
  std::vector<std::uint8_t> views_bytes() const {
    const std::uint8_t* block = sim.engine.block;
    return std::vector<std::uint8_t>(block, block + view_area_bytes);
  }

  simulation sim;
};

TEST_F(world_frame_fixture, PausedFramesKeepTheWorldButNotTheClock) {
  sim.engine.being_steps_sum = 55;
  sim.engine.period_start = 100;
  const std::vector<std::uint8_t> before = world_bytes();
  EXPECT_EQ(world_frame(sim, 0, 15, 1, 1, 650), refresh_brain);
  EXPECT_EQ(world_bytes(), before);
  EXPECT_EQ(sim.engine.frame_time, 650u);
  EXPECT_EQ(sim.engine.being_steps_last, 0);  // 550 since the start: the period goes on
  // The period still closes while paused.
  EXPECT_EQ(world_frame(sim, 0, 15, 1, 1, 701), refresh_brain);
  EXPECT_EQ(sim.engine.being_steps_last, 55);
  EXPECT_EQ(sim.engine.being_steps_sum, 0);
  EXPECT_EQ(sim.engine.period_start, 701u);
  EXPECT_EQ(world_bytes(), before);
  // Pending flags pass through, limited to the visible views.
  EXPECT_EQ(world_frame(sim, refresh_map | refresh_meters, 15, 1, 1, 702),
            refresh_map | refresh_meters | refresh_brain);
  EXPECT_EQ(world_frame(sim, refresh_map, 2, 1, 1, 703), refresh_brain);
}

// Unsigned 32-bit subtraction explains each case: 0x100 - 0xFFFFFF00 wraps to 512, which is within
// 600, while 999 - 1000 wraps to a huge number and closes the period. Exactly 600 still keeps it
// open.
TEST_F(world_frame_fixture, ThePeriodIsSixHundredSixtieths) {
  struct period_case {
    std::uint32_t start, time;
    bool closes;
  };
  for (period_case c : {period_case{1000, 1600, false},
                        {1000, 1601, true},
                        {1000, 999, true},             // the clock went back: a new period
                        {0xFFFFFF00u, 0x100u, false},  // 512 across the wrap
                        {0xFFFFFF00u, 0x200u, true}}) {
    sim.engine.period_start = c.start;
    sim.engine.being_steps_sum = 9;
    sim.engine.being_steps_last = 4;
    world_frame(sim, 0, 15, 1, 1, c.time);
    EXPECT_EQ(sim.engine.being_steps_last, c.closes ? 9 : 4) << c.start << " " << c.time;
    EXPECT_EQ(sim.engine.period_start, c.closes ? c.time : c.start) << c.time;
  }
}

TEST_F(world_frame_fixture, ACycleCountsItsBeingsAndAsksForTheMovingViews) {
  sim.engine.period_start = 0;
  const std::uint8_t flags = world_frame(sim, 0, 15, 1, 0, 10);
  EXPECT_EQ(sim.w.land->time, 601);
  EXPECT_EQ(sim.engine.being_steps_sum, 3);
  // Awake beings by day: meters, terrain and map, and always the brain.
  EXPECT_EQ(flags, 15);
  EXPECT_NE(views_bytes(), std::vector<std::uint8_t>(view_area_bytes, 255));
}

// With 1 energy each, all three beings die in the first cycle. The request for every view is then
// cut down by the mask: 15 keeps all four, and 5 drops even the brain, which is otherwise always
// asked for.
TEST_F(world_frame_fixture, TheLastDeathAsksForEveryVisibleView) {
  for (std::uint32_t i = 0; i < 3; ++i) sim.w.beings[i].energy = 1;
  EXPECT_EQ(world_frame(sim, 0, 15, 1, 0, 10), 15);
  EXPECT_EQ(sim.w.selected_being, -1);
  EXPECT_EQ(world_frame(sim, 0, 5, 1, 0, 11), 5);
}

// All views are pending but the mask is 1, so only the meters are returned and drawn. They fill
// the first 1600 bytes, which is why the comparison splits there.
TEST_F(world_frame_fixture, OnlyTheControlWindowShown) {
  sim.w.land->time = 100;  // night: fed beings standing still sleep, nothing moves
  const std::vector<std::uint8_t> before = views_bytes();
  const std::uint8_t flags = world_frame(sim, refresh_all, 1, 1, 0, 10);
  EXPECT_EQ(flags, refresh_meters);
  const std::vector<std::uint8_t> after = views_bytes();
  // Only the meters changed.
  EXPECT_NE(std::vector<std::uint8_t>(after.begin(), after.begin() + 1600),
            std::vector<std::uint8_t>(before.begin(), before.begin() + 1600));
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 1600, after.end()),
            std::vector<std::uint8_t>(before.begin() + 1600, before.end()));
}

// No flag is pending and no cycle runs, so the difference between 15 and the brain alone comes
// from sighting_flag.
TEST_F(world_frame_fixture, ASightingAsksForTheMovingViewsEvenWhilePaused) {
  sim.w.sighting_flag = 1;
  EXPECT_EQ(world_frame(sim, 0, 15, 1, 1, 10), 15);
  sim.w.sighting_flag = 0;
  EXPECT_EQ(world_frame(sim, 0, 15, 1, 1, 11), refresh_brain);
}

// Without a block the frame returns 0, even with all flags pending and no pause.
TEST(WorldFrame, NothingBeforeTheFirstOpen) {
  simulation sim;
  EXPECT_EQ(world_frame(sim, 255, 15, 1, 0, 5), 0);
  EXPECT_EQ(world_view_buffers(sim).map, nullptr);
}

}  // namespace
