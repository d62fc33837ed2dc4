/*
 * Checks the three modes of world_open: 2 takes memory and starts a world, 1 grows a new world in
 * the block already held, and 0 carries on with state that was loaded into that block. Modes 1 and
 * 0 therefore need an earlier successful mode 2. All of them act on the shared the_world, engine
 * and error list, which the tests alter directly between opens to see what is reset and what
 * survives. The seed determines the generator, the land and the first beings, so worlds can be
 * compared byte by byte.
 */
#include "core/world_open.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/being_birth.h"
#include "beings/brain_cells.h"
#include "core/error_report.h"
#include "core/random.h"
#include "core/world.h"
#include "core/world_block.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "limited_allocator.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

class WorldOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    requests.clear();
    // Grants the largest block unless a test lowers the limit.
    refuse_above = 6291456;
    block_allocator_set(limited_allocator);
  }
  void TearDown() override {
    block_allocator_set(nullptr);
    world_block_release();
  }
  world& w = the_world;
};

// Everything after the view area: land, weather, beings and brains.
std::vector<std::uint8_t> world_bytes() {
  const std::uint8_t* block = engine.world_block;
  // The end is computed from max_beings, not number_beings, so empty slots are compared too. The
  // view area is left out because mode 1 does not reset it.
  const std::size_t size =
      being_table_offset + static_cast<std::size_t>(the_world.max_beings) * being_slot_bytes;
  return std::vector<std::uint8_t>(block + view_area_bytes, block + size);
}

TEST_F(WorldOpen, EqualSeedsOpenEqualWorlds) {
  // Supplies the block that the mode 1 opens below need; its own seed does not matter.
  ASSERT_NE(world_open(2, 77), nullptr);
  for (std::uint32_t seed : {0u, 1000u, 0x12345678u}) {
    ASSERT_NE(world_open(1, seed), nullptr);
    const std::vector<std::uint8_t> first = world_bytes();
    // disturb what a new world must set again
    w.land->time = 500;
    w.land->date = 600;
    w.land->century = 7;
    w.number_beings = 3;
    brain_cell_write(w, 0, 5, 9);
    // Flipping all bits changes the cell whatever it held, so the later comparison cannot pass by
    // chance.
    landscape_topography(*w.land)[12345] ^= 0xFF;

    ASSERT_NE(world_open(1, seed), nullptr);
    EXPECT_EQ(w.land->time, 0);
    EXPECT_EQ(w.land->date, 0);
    EXPECT_EQ(w.land->century, 0);
    EXPECT_EQ(world_bytes(), first) << seed;
  }
  // and a fresh block with the same seed grows the same world again
  ASSERT_NE(world_open(1, 1000), nullptr);
  // world_bytes returns a copy, which stays valid when mode 2 takes a fresh block.
  const std::vector<std::uint8_t> in_old_block = world_bytes();
  ASSERT_NE(world_open(2, 1000), nullptr);
  EXPECT_EQ(world_bytes(), in_old_block);
}

TEST_F(WorldOpen, DifferentSeedsOpenDifferentWorlds) {
  ASSERT_NE(world_open(2, 1), nullptr);
  const std::vector<std::uint8_t> one = world_bytes();
  ASSERT_NE(world_open(1, 2), nullptr);
  EXPECT_NE(world_bytes(), one);
}

TEST_F(WorldOpen, SeedGivesTheGeneratorAndTheFirstGeneration) {
  struct generator_case {
    std::uint32_t seed;
    std::uint16_t word0, word1;
  };
  ASSERT_NE(world_open(2, 5), nullptr);
  for (const generator_case& c :
       {generator_case{0x12345678, 30818, 24303}, generator_case{1000, 59624, 7400},
        generator_case{0, 43858, 44806}}) {
    ASSERT_NE(world_open(1, c.seed), nullptr);
    EXPECT_EQ(w.land->generator.w[0], c.word0) << c.seed;
    EXPECT_EQ(w.land->generator.w[1], c.word1) << c.seed;
    ASSERT_EQ(w.number_beings, 22u);

    // the seed words of the beings continue the same draws, after the four of the generator
    std::vector<being> opened(w.beings, w.beings + 22);
    // The high half of the seed becomes the first word: 0x12345678 gives {0x1234, 0x5678}, and
    // 1000 gives {0, 1000}.
    random_seed local = {
        {static_cast<std::uint16_t>(c.seed >> 16), static_cast<std::uint16_t>(c.seed & 0xFFFF)}};
    // The open spends four draws on the land's generator before the first birth, so the same four
    // are passed over here.
    for (int k = 0; k < 4; ++k) random_next(local);
    // Setting the count to 0 makes the 22 births fill the same slots again, which is why the
    // opened records were copied out first.
    w.number_beings = 0;
    for (int k = 0; k < 22; ++k) being_birth_first_generation(w, random_next(local));
    for (std::uint32_t i = 0; i < 22; ++i)
      EXPECT_EQ(std::memcmp(&opened[i], &w.beings[i], sizeof(being)), 0) << c.seed << " " << i;
  }
}

// The quarter is rounded down: 90 / 4 = 22, 66 / 4 = 16 and 48 / 4 = 12.
TEST_F(WorldOpen, FirstGenerationIsAQuarterOfTheSlots) {
  struct size_case {
    std::size_t granted_up_to;
    std::uint32_t max_beings, beings;
  };
  for (const size_case& c : {size_case{6291456, 90, 22}, size_case{6291456 * 3 / 4, 66, 16},
                             size_case{6291456 * 9 / 16, 48, 12}}) {
    refuse_above = c.granted_up_to;
    // Mode 2 is needed in each pass, since it alone requests memory and so meets the new limit.
    ASSERT_NE(world_open(2, 4242), nullptr);
    EXPECT_EQ(w.max_beings, c.max_beings);
    EXPECT_EQ(w.number_beings, c.beings);
  }
}

TEST_F(WorldOpen, StartWithoutMemoryGivesNoneAndNoMessage) {
  refuse_above = 0;
  // Empties the shared list, so the zero count below cannot be spoiled by an earlier test's error.
  report_error(nullptr);
  EXPECT_EQ(world_open(2, 1), nullptr);
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_EQ(engine.world_block, nullptr);
  EXPECT_EQ(errors.error_count, 0);
}

// The fixture released any earlier block, so both modes find none. They report the error and
// return null without falling back to an allocation.
TEST_F(WorldOpen, NewOrLoadedWorldWithoutABlockIsRefused) {
  for (std::uint8_t mode : {0, 1}) {
    report_error(nullptr);
    EXPECT_EQ(world_open(mode, 1), nullptr) << int(mode);
    ASSERT_EQ(errors.error_count, 1);
    EXPECT_STREQ(errors.slots[0], "Land Unset");
    EXPECT_EQ(requests.size(), 0u) << "only the start takes memory";
  }
}

TEST_F(WorldOpen, EveryOpenEmptiesTheErrorList) {
  ASSERT_NE(world_open(2, 3), nullptr);
  // Mode 2 comes first in the list and the other two reuse its block. An error is planted before
  // each open, so the zero afterwards is the work of that open.
  for (std::uint8_t mode : {2, 1, 0}) {
    report_error("Something Failed");
    ASSERT_EQ(errors.error_count, 1);
    ASSERT_NE(world_open(mode, 3), nullptr);
    EXPECT_EQ(errors.error_count, 0) << int(mode);
  }
}

TEST_F(WorldOpen, StartErasesTheViewsAndStartsTheStatistics) {
  ASSERT_NE(world_open(2, 31), nullptr);
  const std::uint8_t* block = engine.world_block;
  for (std::uint32_t i = 0; i < view_area_bytes; ++i) ASSERT_EQ(block[i], 255) << i;
  EXPECT_EQ(engine.being_steps_sum, 0);
  EXPECT_EQ(engine.being_steps_last, 0);
  // The statistics period starts at the seed value. The later mode 1 open with seed 32 must leave
  // it at 31.
  EXPECT_EQ(engine.period_start, 31u);
  EXPECT_EQ(w.selected_being, 0);

  // a new world leaves the views and the statistics alone
  engine.world_block[100] = 7;  // in the meters view
  engine.being_steps_sum = 40;
  engine.being_steps_last = 41;
  ASSERT_NE(world_open(1, 32), nullptr);
  EXPECT_EQ(engine.world_block[100], 7);
  EXPECT_EQ(engine.being_steps_sum, 40);
  EXPECT_EQ(engine.being_steps_last, 41);
  EXPECT_EQ(engine.period_start, 31u);
}

TEST_F(WorldOpen, LoadedWorldKeepsClockAndBeingsAndZeroesEveryBrain) {
  ASSERT_NE(world_open(2, 9), nullptr);
  ASSERT_NE(world_open(1, 0x00C0FFEE), nullptr);
  const random_seed generator = w.land->generator;
  // Copied before the map is zeroed below, to compare with the land that mode 0 grows again.
  const std::vector<std::uint8_t> island(landscape_topography(*w.land),
                                         landscape_topography(*w.land) + map_cells);

  // what a file read would have put into the block: clock, generator and beings
  w.land->time = 1439;
  w.land->date = 36399;
  w.land->century = 12;
  w.number_beings = 5;
  w.selected_being = 3;
  for (std::uint32_t i = 0; i < 5; ++i) {
    being& b = w.beings[i];
    b.location_x = static_cast<std::uint16_t>(1000 * i + 1);
    b.energy = static_cast<std::uint16_t>(3000 + i);
    b.id_number = static_cast<std::uint16_t>(0xA000 + i);
    b.seed = {{static_cast<std::uint16_t>(i), 7}};
  }
  // Marks the first and last byte of a region, so a clear that stops short at either end is
  // noticed.
  std::vector<std::uint8_t> marked(65536, 0);
  marked[0] = 1;
  marked[65535] = 2;
  // Covers all slots, not just the five in use, because mode 0 must zero the brains of empty slots
  // as well.
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    brain_grid_copy_in(w, slot, marked.data());
  }
  std::memset(landscape_topography(*w.land), 0, map_cells);  // regrown from the generator
  // Taken after the edits above and over the whole table, so the open may not change even an
  // unused record.
  std::vector<being> records(w.beings, w.beings + w.max_beings);

  // The seed argument has no say in this mode: the generator words stored in the land must come
  // through unchanged.
  ASSERT_NE(world_open(0, 0), nullptr);

  EXPECT_EQ(w.land->time, 1439);
  EXPECT_EQ(w.land->date, 36399);
  EXPECT_EQ(w.land->century, 12);
  EXPECT_EQ(w.land->generator.w[0], generator.w[0]);
  EXPECT_EQ(w.land->generator.w[1], generator.w[1]);
  EXPECT_EQ(w.number_beings, 5u);
  // Unlike the clock and the beings, the selection is not kept: 3 goes back to 0.
  EXPECT_EQ(w.selected_being, 0);
  EXPECT_EQ(std::memcmp(records.data(), w.beings, records.size() * sizeof(being)), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(landscape_topography(*w.land),
                                      landscape_topography(*w.land) + map_cells),
            island);
  std::vector<std::uint8_t> grid(65536);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, grid.data());
    ASSERT_EQ(grid, std::vector<std::uint8_t>(65536, 0)) << "region " << r;
  }
}

TEST_F(WorldOpen, ScriptAndBrainModeSurviveEveryOpen) {
  // Any address serves: the open must keep the reference, never follow it.
  int stand_in = 0;
  script_machine* const script = reinterpret_cast<script_machine*>(&stand_in);
  // The script reference and brain mode live in engine, outside the block, and have to last
  // through a fresh allocation as well as a reuse.
  engine.loaded_script = script;
  engine.brain_mode = 1;
  for (std::uint8_t mode : {2, 1, 0}) {
    ASSERT_NE(world_open(mode, 11), nullptr);
    EXPECT_EQ(engine.loaded_script, script) << int(mode);
    EXPECT_EQ(engine.brain_mode, 1) << int(mode);
  }
  // engine outlives the test while stand_in does not, so the reference is dropped here.
  engine.loaded_script = nullptr;
  engine.brain_mode = 3;
}

// The first generation must replace the old beings, not follow them: 80 + 22 would exceed the 90
// slots. A selection of 40 would also point past the new 22, so it returns to 0.
TEST_F(WorldOpen, NewWorldOnAFullerTableStartsOverAtZero) {
  ASSERT_NE(world_open(2, 21), nullptr);
  w.number_beings = 80;
  w.selected_being = 40;
  ASSERT_NE(world_open(1, 21), nullptr);
  EXPECT_EQ(w.number_beings, 22u);
  EXPECT_EQ(w.selected_being, 0);
  EXPECT_EQ(w.beings[0].date_of_birth, 0);
}

}  // namespace
