/*
 * Runs a world for an hour, saves it as text, opens a different world in the same simulation, then
 * loads the text and opens it in saved mode. Copies taken before the save are compared with the
 * result: clock, generator words, island bytes and the saved part of each being. Brains are the
 * exception: they are filled with a pattern in between and must read as zero at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "core/error_report.h"
#include "files/world_file.h"
#include "land/landscape.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

class WorldOpenRoundTrip : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, when saved may still be the empty output it started as.
  void TearDown() override {
    text_output_free(saved);
    world_block_release(sim);
  }
  text_output saved = {};
  simulation sim;
  diagnostics& report = sim.w.report;
};

TEST_F(WorldOpenRoundTrip, ASavedWorldReopensOnTheSameIslandWithFreshBrains) {
  ASSERT_NE(world_open(sim, open_mode::start, 0x00C0FFEE), nullptr);
  world& w = sim.w;
  // an hour of life, so the beings have moved, turned and spent energy
  for (int minute = 0; minute < 60; ++minute) world_step(sim);
  ASSERT_GT(w.number_beings, 0u);
  // a clock the open would not have set itself
  w.land->date = 5000;
  w.land->century = 3;
  // Copied by value, because the next open reuses sim and w.land would then show the other world.
  const landscape land_before = *w.land;
  const std::vector<std::uint8_t> island(landscape_topography(*w.land),
                                         landscape_topography(*w.land) + map_cells);
  const std::uint32_t count = w.number_beings;
  const std::vector<being> beings_before(w.beings, w.beings + count);
  saved = world_save_text(sim.w);
  ASSERT_NE(saved.bytes, nullptr);

  // another world in between: another island, other beings, busy brains
  ASSERT_NE(world_open(sim, open_mode::fresh, 4242), nullptr);
  ASSERT_NE(std::memcmp(landscape_topography(*w.land), island.data(), map_cells), 0);
  // A non-zero pattern in every slot, so cells that the saved open left alone would be counted
  // below.
  const std::vector<std::uint8_t> busy(brain_grid_bytes, 0x5A);
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
    brain_grid_copy_in(w, slot, busy.data());

  ASSERT_EQ(world_load_text(sim.w, saved.bytes, saved.length), 0);
  ASSERT_NE(world_open(sim, open_mode::saved, 0), nullptr);
  EXPECT_EQ(report.errors.error_count, 0);

  // 60 is the number of steps run above, so a time lost before the copy was taken is caught here
  // and not by the next line.
  EXPECT_EQ(w.land->time, 60);
  EXPECT_EQ(w.land->time, land_before.time);
  EXPECT_EQ(w.land->date, land_before.date);
  EXPECT_EQ(w.land->century, land_before.century);
  EXPECT_EQ(w.land->generator.w[0], land_before.generator.w[0]);
  EXPECT_EQ(w.land->generator.w[1], land_before.generator.w[1]);
  EXPECT_EQ(std::memcmp(landscape_topography(*w.land), island.data(), map_cells), 0)
      << "the island grows again from the saved generator words";
  ASSERT_EQ(w.number_beings, count);
  for (std::uint32_t i = 0; i < count; ++i)
    EXPECT_EQ(std::memcmp(&w.beings[i], &beings_before[i], being_saved_bytes), 0) << i;
  // every slot holds one region, so this reads every brain
  std::vector<std::uint8_t> grid(brain_grid_bytes);
  std::size_t non_zero = 0;
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    brain_grid_copy_out(w, slot, grid.data());
    for (std::uint8_t cell : grid) non_zero += cell != 0;
  }
  EXPECT_EQ(non_zero, 0u) << "every brain starts from zero";
}

}  // namespace
