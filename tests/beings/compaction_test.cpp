#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "beings/being_birth.h"
#include "beings/being_name.h"
#include "beings/being_table.h"
#include "beings/brain_cells.h"
#include "core/random.h"
#include "island_fixture.h"
#include "world/world_block.h"

namespace {

using BeingsRemoveDead = island_fixture;

// Slots 0..n-1 live with energy from `energies` (0 = dead), id_number = slot + 100, and the
// being's tag in brain cell 0 of its grid.
void table_fill(world& w, const std::vector<std::uint16_t>& energies) {
  w.number_beings = static_cast<std::uint32_t>(energies.size());
  for (std::uint32_t i = 0; i < energies.size(); ++i) {
    w.beings[i].energy = energies[i];
    w.beings[i].id_number = static_cast<std::uint16_t>(100 + i);
    brain_cell_write(w, i, 0, static_cast<std::uint8_t>(100 + i));
  }
}

bool references_are_a_permutation(const world& w) {
  std::vector<bool> seen(w.max_beings, false);
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    const std::uint32_t region = w.beings[i].brain;
    if (region >= w.max_beings || seen[region]) return false;
    seen[region] = true;
  }
  return true;
}

TEST_F(BeingsRemoveDead, SurvivorKeepsItsGridAndTheVacatedSlotTakesTheDisplacedOne) {
  table_fill(w, {3000, 0, 2500});  // A, dead B, C
  w.selected_being = 2;
  const std::uint32_t region_b = w.beings[1].brain;
  const std::uint32_t region_c = w.beings[2].brain;

  beings_remove_dead(w);

  EXPECT_EQ(w.number_beings, 2u);
  EXPECT_EQ(w.selected_being, 1);
  EXPECT_EQ(w.beings[0].id_number, 100);
  EXPECT_EQ(w.beings[1].id_number, 102);
  EXPECT_EQ(w.beings[1].energy, 2500);
  EXPECT_EQ(w.beings[1].brain, region_c);
  EXPECT_EQ(brain_cell_read(w, 1, 0), 102);  // C's own grid, not copied
  EXPECT_EQ(w.beings[2].brain, region_b);
  EXPECT_EQ(brain_cell_read(w, 2, 0), 101);
  EXPECT_TRUE(references_are_a_permutation(w));
}

TEST_F(BeingsRemoveDead, SelectionRules) {
  struct selection_case {
    const char* what;
    std::vector<std::uint16_t> energies;
    std::int32_t selected_before;
    std::uint32_t number_after;
    std::int32_t selected_after;
  };
  const selection_case cases[] = {
      {"selected survivor follows its being", {0, 0, 5, 0, 7}, 4, 2, 1},
      {"selected being died: slot 0", {5, 6, 0, 7}, 2, 3, 0},
      {"none selected with survivors: slot 0", {5, 0, 6}, -1, 2, 0},
      {"everyone died", {0, 0, 0}, 1, 0, -1},
      {"everyone died, none selected", {0, 0}, -1, 0, -1},
      {"empty table", {}, 0, 0, -1},
      {"selection beyond the live beings", {5, 6}, 7, 2, 0},
      {"no death, selection kept", {5, 6, 7}, 2, 3, 2},
  };
  for (const selection_case& c : cases) {
    table_fill(w, c.energies);
    w.selected_being = c.selected_before;
    beings_remove_dead(w);
    EXPECT_EQ(w.number_beings, c.number_after) << c.what;
    EXPECT_EQ(w.selected_being, c.selected_after) << c.what;
    for (std::uint32_t i = 0; i < w.number_beings; ++i) EXPECT_NE(w.beings[i].energy, 0) << c.what;
  }
}

TEST_F(BeingsRemoveDead, ReferencesStayAPermutationThroughLongRandomLives) {
  land_raise(0, 256, 0, 256);
  // The test keeps its own list of the live beings' tags, in slot order; a survivor must
  // always find its tag in its own grid wherever it has moved.
  std::vector<std::uint16_t> tags;
  std::uint16_t next_tag = 1;
  std::uint32_t refused = 0;
  random_seed chance = {{2024, 7}};
  for (int round = 0; round < 3000; ++round) {
    // births: first generation or children of a living mother
    const std::uint32_t births = random_next(chance) % 4;
    for (std::uint32_t b = 0; b < births; ++b) {
      const std::uint32_t before = w.number_beings;
      if (before > 0 && (random_next(chance) & 1))
        being_birth_child(w, random_next(chance) % before, random_next(chance));
      else
        being_birth_first_generation(w, random_next(chance));
      if (w.number_beings == before) {
        ++refused;  // the table was full
        continue;
      }
      const std::uint16_t tag = next_tag++;
      brain_cell_write(w, before, 7, static_cast<std::uint8_t>(tag));
      brain_cell_write(w, before, 8, static_cast<std::uint8_t>(tag >> 8));
      tags.push_back(tag);
    }
    // deaths: rare while the table fills, then a die-off, in turns of 200 rounds
    const std::uint32_t odds = (round / 200) % 2 == 0 ? 400 : 4;
    for (std::uint32_t i = 0; i < w.number_beings; ++i)
      if (random_next(chance) % odds == 0) w.beings[i].energy = 0;
    if (w.number_beings > 0)
      w.selected_being = static_cast<std::int32_t>(random_next(chance) % w.number_beings);
    std::vector<std::uint16_t> survivors;
    for (std::uint32_t i = 0; i < w.number_beings; ++i)
      if (w.beings[i].energy != 0) survivors.push_back(tags[i]);

    beings_remove_dead(w);
    tags = survivors;

    ASSERT_TRUE(references_are_a_permutation(w)) << "round " << round;
    ASSERT_EQ(w.number_beings, tags.size());
    ASSERT_LE(w.number_beings, w.max_beings - 1);
    ASSERT_EQ(w.selected_being < 0, w.number_beings == 0);
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      const std::uint16_t tag =
          static_cast<std::uint16_t>(brain_cell_read(w, i, 7) | (brain_cell_read(w, i, 8) << 8));
      ASSERT_EQ(tag, tags[i]) << "round " << round << " slot " << i;
    }
  }
  // the sequence really filled the table and emptied it again, many times
  EXPECT_GT(refused, 100u);
  EXPECT_GT(next_tag, 2000);
}

using BrainsClear = island_fixture;

TEST_F(BrainsClear, ZeroesEveryRegionOnceAndNothingOutsideTheArea) {
  // shuffle the references first: the clear must not depend on which slot holds which region
  table_fill(w, {0, 9, 0, 9, 9, 0});
  beings_remove_dead(w);
  ASSERT_TRUE(references_are_a_permutation(w));

  // every slot holds one region, so marking each slot's grid marks every region
  std::vector<std::uint8_t> marked(65536, 0);
  marked[0] = 1;
  marked[32768] = 2;
  marked[65535] = 3;
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
    brain_grid_copy_in(w, slot, marked.data());
  // the first byte past the layout
  std::uint8_t* past_area = sim.engine.block + world_block_bytes_used(sim);
  *past_area = 0x5A;
  std::vector<std::uint8_t> records(sizeof(being) * w.max_beings);
  std::memcpy(records.data(), w.beings, records.size());

  brains_clear(w);

  std::vector<std::uint8_t> grid(65536);
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    brain_grid_copy_out(w, slot, grid.data());
    for (std::size_t i = 0; i < grid.size(); ++i) ASSERT_EQ(grid[i], 0) << slot << " " << i;
  }
  EXPECT_EQ(*past_area, 0x5A);
  EXPECT_EQ(std::memcmp(records.data(), w.beings, records.size()), 0) << "records untouched";
}

using BeingName = island_fixture;

TEST_F(BeingName, FollowsTheWholeGrid) {
  char text[12];
  std::memset(text, 'x', sizeof text);
  being_name_text(w, &w.beings[3], text);
  EXPECT_STREQ(text, "") << "an all-zero grid has no name";

  std::memset(text, 'x', sizeof text);
  being_name_text(w, nullptr, text);
  EXPECT_STREQ(text, "");

  // one cell in the previous half too: the name reads all 65536 bytes
  std::vector<std::uint8_t> grid(65536, 0);
  grid[0] = 1;
  grid[100] = 7;
  grid[40000] = 200;
  brain_grid_copy_in(w, 3, grid.data());
  being_name_text(w, &w.beings[3], text);
  EXPECT_STREQ(text, "E E N Y 3 8");

  grid[40000] = 0;
  brain_grid_copy_in(w, 3, grid.data());
  being_name_text(w, &w.beings[3], text);
  EXPECT_NE(std::string(text), "E E N Y 3 8");
  EXPECT_EQ(std::strlen(text), 11u);

  // a record that is not in the table has no grid to name
  being stranger = w.beings[3];
  being_name_text(w, &stranger, text);
  EXPECT_STREQ(text, "");
}

}  // namespace
