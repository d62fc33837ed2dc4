#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "core/error_report.h"
#include "core/world.h"
#include "core/world_block.h"
#include "core/world_cycle.h"
#include "core/world_open.h"
#include "files/world_file.h"
#include "land/landscape.h"

namespace {

class WorldOpenRoundTrip : public ::testing::Test {
 protected:
  void TearDown() override {
    text_output_free(saved);
    world_block_release();
  }
  text_output saved = {};
};

TEST_F(WorldOpenRoundTrip, ASavedWorldReopensOnTheSameIslandWithFreshBrains) {
  ASSERT_NE(world_open(2, 0x00C0FFEE), nullptr);
  world& w = the_world;
  // an hour of life, so the beings have moved, turned and spent energy
  for (int minute = 0; minute < 60; ++minute) world_step();
  ASSERT_GT(w.number_beings, 0u);
  // a clock the open would not have set itself
  w.land->date = 5000;
  w.land->century = 3;
  const landscape land_before = *w.land;
  const std::vector<std::uint8_t> island(landscape_topography(*w.land),
                                         landscape_topography(*w.land) + map_cells);
  const std::uint32_t count = w.number_beings;
  const std::vector<being> beings_before(w.beings, w.beings + count);
  saved = world_save_text();
  ASSERT_NE(saved.bytes, nullptr);

  // another world in between: another island, other beings, busy brains
  ASSERT_NE(world_open(1, 4242), nullptr);
  ASSERT_NE(std::memcmp(landscape_topography(*w.land), island.data(), map_cells), 0);
  std::memset(brain_area(w), 0x5A, brain_store_size(w));

  ASSERT_EQ(world_load_text(saved.bytes, saved.length), 0);
  ASSERT_NE(world_open(0, 0), nullptr);
  EXPECT_EQ(errors.error_count, 0);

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
  const std::size_t brain_bytes = static_cast<std::size_t>(w.max_beings) * brain_grid_bytes;
  std::vector<std::uint8_t> brains(brain_bytes);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, brains.data() + std::size_t{r} * brain_grid_bytes);
  }
  std::size_t first_non_zero = brain_bytes;
  for (std::size_t i = 0; i < brain_bytes; ++i)
    if (brains[i] != 0) {
      first_non_zero = i;
      break;
    }
  EXPECT_EQ(first_non_zero, brain_bytes) << "every brain starts from zero";
}

}  // namespace
