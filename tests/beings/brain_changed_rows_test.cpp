// Which cells of a brain changed, read straight from the lane-interleaved store, against the
// same answer worked out from the brain's plain grid: stores whose bands are 16, 8 and other
// widths, every slot, cells changed in their top bits or only in their low five.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"

namespace {

// A world record with `regions` brain regions and no block behind it.
struct store_world {
  std::vector<being> beings;
  std::vector<std::uint8_t> area;
  world w = {};

  explicit store_world(std::uint32_t regions)
      : beings(regions), area(brain_store_extent(regions) + 64, 0) {
    w.beings = beings.data();
    w.max_beings = regions;
    w.number_beings = regions;
    w.brain_store = area.data() + 5;  // the store aligns itself
    // Regions held out of order, as compaction leaves them.
    for (std::uint32_t i = 0; i < regions; ++i) beings[i].brain = (i * 5 + 3) % regions;
  }
};

std::uint32_t next_random(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

std::vector<std::uint32_t> rows_of(const std::vector<std::uint8_t>& grid) {
  std::vector<std::uint32_t> rows(1024, 0);
  for (std::uint32_t i = 0; i < 32768; ++i)
    if (((grid[i] ^ grid[32768 + i]) >> 5) != 0) rows[i / 32] |= 1u << (i % 32);
  return rows;
}

TEST(brain_changed_rows, EveryBandWidthAndSlotAgreesWithThePlainGrid) {
  // 24 regions make a band of 16 and one of 8; 26 one of 10; 7 a single narrow band.
  for (std::uint32_t regions : {24u, 26u, 7u, 16u}) {
    store_world made(regions);
    std::uint32_t state = regions;
    std::vector<std::vector<std::uint8_t>> grids(regions, std::vector<std::uint8_t>(65536));
    for (std::uint32_t slot = 0; slot < regions; ++slot) {
      // Slot by slot: none, few and many cells changed, the rest changed in low bits only.
      const std::uint32_t odds = slot % 3 == 0 ? 0 : slot % 3 == 1 ? 3 : 500;
      std::vector<std::uint8_t>& grid = grids[slot];
      for (std::uint32_t i = 0; i < 32768; ++i) {
        grid[i] = static_cast<std::uint8_t>(next_random(state));
        const bool top = next_random(state) % 1024 < odds;
        grid[32768 + i] = static_cast<std::uint8_t>(
            grid[i] ^ (top ? 32u << (next_random(state) % 3) : next_random(state) & 31));
      }
      brain_grid_copy_in(made.w, slot, grid.data());
    }
    for (std::uint32_t slot = 0; slot < regions; ++slot) {
      const std::vector<std::uint32_t> expected = rows_of(grids[slot]);
      std::vector<std::uint32_t> rows(1024, 0xDEADBEEF);
      brain_changed_rows(made.w, slot, rows.data());
      EXPECT_EQ(rows, expected) << regions << " regions, slot " << slot;
      for (brain_kernel_kind kind : {brain_kernel_kind::portable, brain_kernel_kind::avx2}) {
        if (!brain_kernel_runs(kind)) continue;
        std::fill(rows.begin(), rows.end(), 0xDEADBEEF);
        brain_changed_rows_with(kind, made.w, slot, rows.data());
        EXPECT_EQ(rows, expected) << regions << " regions, slot " << slot << ", code "
                                  << static_cast<int>(kind);
      }
    }
  }
}

}  // namespace
