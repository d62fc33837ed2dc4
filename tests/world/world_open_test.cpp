/*
 * Checks the three ways to open a world. A start takes a new block, erases the views and restarts
 * the statistics; a fresh open grows a new world from a seed inside the block already held; a
 * saved open keeps the clock, generator and beings found in the block and rebuilds the land from
 * that generator. The last two therefore need an earlier start. Worlds are compared through
 * world_state_bytes, which leaves out the views and does not depend on where the block lies.
 */
#include "world/world_open.h"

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
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "limited_allocator.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_state.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

class WorldOpen : public ::testing::Test {
 protected:
  // The limit equals the largest request, so an open gets the full 90 slots unless a test lowers
  // it.
  void SetUp() override {
    requests.clear();
    refuse_above = 6291456;
    block_allocator_set(limited_allocator);
  }
  void TearDown() override {
    block_allocator_set(nullptr);
    world_block_release(sim);
  }
  simulation sim;
  // These are references into sim, so they show the new values after each open without being
  // fetched again.
  world& w = sim.w;
  diagnostics& report = sim.w.report;
};

// The second open with a seed runs over a world changed on purpose, so equal bytes show that
// nothing of the old world leaks into the new one.
TEST_F(WorldOpen, EqualSeedsOpenEqualWorlds) {
  ASSERT_NE(world_open(sim, open_mode::start, 77), nullptr);
  for (std::uint32_t seed : {0u, 1000u, 0x12345678u}) {
    ASSERT_NE(world_open(sim, open_mode::fresh, seed), nullptr);
    const std::vector<std::uint8_t> first = world_state_bytes(sim);
    // disturb what a new world must set again
    w.land->time = 500;
    w.land->date = 600;
    w.land->century = 7;
    w.number_beings = 3;
    brain_cell_write(w, 0, 5, 9);
    // Flipping all bits changes the cell whatever height it held.
    landscape_topography(*w.land)[12345] ^= 0xFF;

    ASSERT_NE(world_open(sim, open_mode::fresh, seed), nullptr);
    EXPECT_EQ(w.land->time, 0);
    EXPECT_EQ(w.land->date, 0);
    EXPECT_EQ(w.land->century, 0);
    EXPECT_EQ(world_state_bytes(sim), first) << seed;
  }
  // and a fresh block with the same seed grows the same world again
  ASSERT_NE(world_open(sim, open_mode::fresh, 1000), nullptr);
  const std::vector<std::uint8_t> in_old_block = world_state_bytes(sim);
  ASSERT_NE(world_open(sim, open_mode::start, 1000), nullptr);
  EXPECT_EQ(world_state_bytes(sim), in_old_block);
}

TEST_F(WorldOpen, DifferentSeedsOpenDifferentWorlds) {
  ASSERT_NE(world_open(sim, open_mode::start, 1), nullptr);
  const std::vector<std::uint8_t> one = world_state_bytes(sim);
  ASSERT_NE(world_open(sim, open_mode::fresh, 2), nullptr);
  EXPECT_NE(world_state_bytes(sim), one);
}

// Replays the opening by hand: the seed gives a local generator, four draws are passed over, and
// each being then takes one draw as its own seed. The records must match byte for byte, so a
// change in the number or order of draws fails here.
TEST_F(WorldOpen, SeedGivesTheGeneratorAndTheFirstGeneration) {
  struct generator_case {
    std::uint32_t seed;
    std::uint16_t word0, word1;
  };
  ASSERT_NE(world_open(sim, open_mode::start, 5), nullptr);
  for (const generator_case& c :
       {generator_case{0x12345678, 30818, 24303}, generator_case{1000, 59624, 7400},
        generator_case{0, 43858, 44806}}) {
    ASSERT_NE(world_open(sim, open_mode::fresh, c.seed), nullptr);
    EXPECT_EQ(w.land->generator.w[0], c.word0) << c.seed;
    EXPECT_EQ(w.land->generator.w[1], c.word1) << c.seed;
    ASSERT_EQ(w.number_beings, 22u);

    // the seed words of the beings continue the same draws, after the four of the generator
    std::vector<being> opened(w.beings, w.beings + 22);
    // The high half of the seed becomes the first word and the low half the second: 0x12345678
    // gives 0x1234 and 0x5678.
    random_seed local = {
        {static_cast<std::uint16_t>(c.seed >> 16), static_cast<std::uint16_t>(c.seed & 0xFFFF)}};
    for (int k = 0; k < 4; ++k) random_next(local);
    // Setting the count to 0 makes the births fill the same slots again, which is why the opened
    // records were copied out first.
    w.number_beings = 0;
    for (int k = 0; k < 22; ++k) being_birth_first_generation(w, random_next(local));
    for (std::uint32_t i = 0; i < 22; ++i)
      EXPECT_EQ(std::memcmp(&opened[i], &w.beings[i], sizeof(being)), 0) << c.seed << " " << i;
  }
}

// The quarter is rounded down: 90 / 4 gives 22 and 66 / 4 gives 16. Each pass uses a start because
// the size of the table is settled when the block is taken.
TEST_F(WorldOpen, FirstGenerationIsAQuarterOfTheSlots) {
  struct size_case {
    std::size_t granted_up_to;
    std::uint32_t max_beings, beings;
  };
  for (const size_case& c : {size_case{6291456, 90, 22}, size_case{6291456 * 3 / 4, 66, 16},
                             size_case{6291456 * 9 / 16, 48, 12}}) {
    refuse_above = c.granted_up_to;
    ASSERT_NE(world_open(sim, open_mode::start, 4242), nullptr);
    EXPECT_EQ(w.max_beings, c.max_beings);
    EXPECT_EQ(w.number_beings, c.beings);
  }
}

// All three sizes are refused. The caller learns of it from the null result alone, as the error
// list stays empty.
TEST_F(WorldOpen, StartWithoutMemoryGivesNoneAndNoMessage) {
  refuse_above = 0;
  error_list_clear(report);
  EXPECT_EQ(world_open(sim, open_mode::start, 1), nullptr);
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_EQ(sim.engine.block, nullptr);
  EXPECT_EQ(report.errors.error_count, 0);
}

// Unlike a start that gets no memory, these two modes report their failure. The list is cleared on
// each pass so that the count of 1 belongs to that mode.
TEST_F(WorldOpen, NewOrLoadedWorldWithoutABlockIsRefused) {
  for (open_mode mode : {open_mode::saved, open_mode::fresh}) {
    error_list_clear(report);
    EXPECT_EQ(world_open(sim, mode, 1), nullptr) << int(mode);
    ASSERT_EQ(report.errors.error_count, 1);
    EXPECT_STREQ(report.errors.slots[0], "Land Unset");
    EXPECT_EQ(requests.size(), 0u) << "only the start takes memory";
  }
}

TEST_F(WorldOpen, EveryOpenEmptiesTheErrorList) {
  ASSERT_NE(world_open(sim, open_mode::start, 3), nullptr);
  for (open_mode mode : {open_mode::start, open_mode::fresh, open_mode::saved}) {
    report_error(report, "Something Failed");
    // Shows that the list really held an entry; otherwise the 0 after the open would prove
    // nothing.
    ASSERT_EQ(report.errors.error_count, 1);
    ASSERT_NE(world_open(sim, mode, 3), nullptr);
    EXPECT_EQ(report.errors.error_count, 0) << int(mode);
  }
}

// A start also takes its seed as the beginning of the statistics period, hence the 31. The later
// open with seed 32 must not move it.
TEST_F(WorldOpen, StartErasesTheViewsAndStartsTheStatistics) {
  ASSERT_NE(world_open(sim, open_mode::start, 31), nullptr);
  const std::uint8_t* block = sim.engine.block;
  for (std::uint32_t i = 0; i < view_area_bytes; ++i) ASSERT_EQ(block[i], 255) << i;
  EXPECT_EQ(sim.engine.being_steps_sum, 0);
  EXPECT_EQ(sim.engine.being_steps_last, 0);
  EXPECT_EQ(sim.engine.period_start, 31u);
  EXPECT_EQ(w.selected_being, 0);

  // a new world leaves the views and the statistics alone
  sim.engine.block[100] = 7;  // in the meters view
  sim.engine.being_steps_sum = 40;
  sim.engine.being_steps_last = 41;
  ASSERT_NE(world_open(sim, open_mode::fresh, 32), nullptr);
  EXPECT_EQ(sim.engine.block[100], 7);
  EXPECT_EQ(sim.engine.being_steps_sum, 40);
  EXPECT_EQ(sim.engine.being_steps_last, 41);
  EXPECT_EQ(sim.engine.period_start, 31u);
}

// The block is filled by hand with what a load would leave there, then opened as saved. The clock,
// generator and records must come through unchanged, while the selection goes back to slot 0 and
// the brains are emptied.
TEST_F(WorldOpen, LoadedWorldKeepsClockAndBeingsAndZeroesEveryBrain) {
  ASSERT_NE(world_open(sim, open_mode::start, 9), nullptr);
  ASSERT_NE(world_open(sim, open_mode::fresh, 0x00C0FFEE), nullptr);
  const random_seed generator = w.land->generator;
  // The land as grown from this generator, kept to compare with the land that the saved open grows
  // again.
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
  // every slot holds one region, so this marks every brain
  std::vector<std::uint8_t> marked(brain_grid_bytes, 0);
  marked[0] = 1;
  marked[65535] = 2;
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
    brain_grid_copy_in(w, slot, marked.data());
  std::memset(landscape_topography(*w.land), 0, map_cells);  // regrown from the generator
  // All slots are kept, not just the five living ones, because the unused slots hold brain
  // references that must survive as well.
  std::vector<being> records(w.beings, w.beings + w.max_beings);

  // The seed of 0 has no effect here: the generator words checked below are still those found in
  // the block.
  ASSERT_NE(world_open(sim, open_mode::saved, 0), nullptr);

  EXPECT_EQ(w.land->time, 1439);
  EXPECT_EQ(w.land->date, 36399);
  EXPECT_EQ(w.land->century, 12);
  EXPECT_EQ(w.land->generator.w[0], generator.w[0]);
  EXPECT_EQ(w.land->generator.w[1], generator.w[1]);
  EXPECT_EQ(w.number_beings, 5u);
  EXPECT_EQ(w.selected_being, 0);
  EXPECT_EQ(std::memcmp(records.data(), w.beings, records.size() * sizeof(being)), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(landscape_topography(*w.land),
                                      landscape_topography(*w.land) + map_cells),
            island);
  std::vector<std::uint8_t> grid(brain_grid_bytes);
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    brain_grid_copy_out(w, slot, grid.data());
    for (std::size_t i = 0; i < grid.size(); ++i) ASSERT_EQ(grid[i], 0) << slot << " " << i;
  }
}

TEST_F(WorldOpen, ScriptAndBrainModeSurviveEveryOpen) {
  // Any address serves: the open must keep the reference, never follow it.
  int stand_in = 0;
  script_machine* const script = reinterpret_cast<script_machine*>(&stand_in);
  sim.engine.loaded_script = script;
  sim.engine.brain_mode = brain_mode::damped;
  for (open_mode mode : {open_mode::start, open_mode::fresh, open_mode::saved}) {
    ASSERT_NE(world_open(sim, mode, 11), nullptr);
    EXPECT_EQ(sim.engine.loaded_script, script) << int(mode);
    EXPECT_EQ(sim.engine.brain_mode, brain_mode::damped) << int(mode);
  }
  // The fixture's sim outlives stand_in, so the reference is dropped before the release in
  // TearDown.
  sim.engine.loaded_script = nullptr;
}

// The old count of 80 and selection of 40 both lie beyond the 22 new beings. If either were kept,
// the table would count stale records as living or the selection would point past the last being.
TEST_F(WorldOpen, NewWorldOnAFullerTableStartsOverAtZero) {
  ASSERT_NE(world_open(sim, open_mode::start, 21), nullptr);
  w.number_beings = 80;
  w.selected_being = 40;
  ASSERT_NE(world_open(sim, open_mode::fresh, 21), nullptr);
  EXPECT_EQ(w.number_beings, 22u);
  EXPECT_EQ(w.selected_being, 0);
  EXPECT_EQ(w.beings[0].date_of_birth, 0);
}

}  // namespace
