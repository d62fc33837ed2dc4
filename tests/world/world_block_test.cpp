/*
 * Checks how a world gets its single memory block and how that block is divided. world_allocate
 * asks the installed allocator for a size, falls back to smaller ones when refused, and the size
 * granted decides how many beings fit. The tests steer this through refuse_above and read the
 * sizes asked for from requests; both live outside the fixture, so their values carry over between
 * tests. The last three tests need no block and cover the byte helpers and the sex ratio.
 */
#include "world/world_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "land/landscape.h"
#include "limited_allocator.h"
#include "world/simulation.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

class WorldAllocate : public ::testing::Test {
 protected:
  // refuse_above is not reset here, so each test sets its own limit before it allocates.
  void SetUp() override {
    requests.clear();
    block_allocator_set(limited_allocator);
  }
  void TearDown() override {
    block_allocator_set(nullptr);
    world_block_release(sim);
  }
  simulation sim;
};

// Each fallback asks for three quarters of the size before it: a limit of 4718592 refuses the
// first request, grants the second and gives 66 beings instead of 90. The list is cleared on each
// pass because its length is the count of attempts.
TEST_F(WorldAllocate, FallsBackThroughThreeSizes) {
  struct size_case {
    std::size_t granted_up_to;
    std::uint32_t max_beings;
    std::size_t request_count;
  };
  for (const size_case& c : {size_case{6291456, 90, 1}, size_case{6291456 * 3 / 4, 66, 2},
                             size_case{6291456 * 9 / 16, 48, 3}}) {
    requests.clear();
    refuse_above = c.granted_up_to;
    ASSERT_NE(world_allocate(sim), nullptr);
    EXPECT_EQ(sim.w.max_beings, c.max_beings);
    EXPECT_EQ(requests.size(), c.request_count);
    EXPECT_EQ(requests.back(), c.granted_up_to);
  }
}

TEST_F(WorldAllocate, GivesUpAfterExactlyThreeRequests) {
  refuse_above = 0;
  EXPECT_EQ(world_allocate(sim), nullptr);
  EXPECT_EQ(requests, (std::vector<std::size_t>{6291456, 4718592, 3538944}));
  EXPECT_EQ(sim.engine.block, nullptr);
}

// The topography starts 16 bytes into the land and takes 65536 bytes, so the weather follows at
// 140880 + 65536 = 206416.
TEST_F(WorldAllocate, LaysOutTheRegionsAtTheirOffsets) {
  refuse_above = 6291456;
  std::uint8_t* block = world_allocate(sim);
  ASSERT_NE(block, nullptr);
  const world& w = sim.w;
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(w.land), block + 140864);
  EXPECT_EQ(landscape_topography(*w.land), block + 140880);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(w.weather), block + 206416);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(w.beings), block + 337492);
  // the brain store follows the table, from the next 64-byte boundary, and ends in the block
  const std::size_t store_end = 337492 + 90 * 40 + std::size_t{90} * 65536;
  EXPECT_GE(world_block_bytes_used(sim), store_end);
  // at most 63 bytes of alignment, and 128 bytes of spacing for each of the store's 12 bands
  // (of 8 regions, the last of 2)
  EXPECT_LE(world_block_bytes_used(sim), store_end + 63 + 12 * 128);
  EXPECT_LE(world_block_bytes_used(sim), std::size_t{6291456});
  for (std::uint32_t i = 0; i < w.max_beings; ++i) EXPECT_EQ(w.beings[i].brain, i);
  // zero-filled: the views, the map and every brain hold nothing yet
  for (std::uint32_t offset : {0u, 75328u, 140880u + 65535u, 206416u})
    EXPECT_EQ(block[offset], 0) << offset;
  std::vector<std::uint8_t> grid(65536, 1);
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    brain_grid_copy_out(sim.w, slot, grid.data());
    for (std::uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(grid[i], 0) << slot << " " << i;
  }
  // each slot owns a region of its own: a mark in one shows in no other
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
    brain_cell_write(sim.w, slot, 32767, static_cast<std::uint8_t>(slot + 1));
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
    EXPECT_EQ(brain_cell_read(sim.w, slot, 32767), slot + 1) << slot;
}

// A view number outside the four, such as 5, gets the start of the block, the same address as the
// meters.
TEST_F(WorldAllocate, ViewBuffersAndFallbackView) {
  refuse_above = 6291456;
  std::uint8_t* block = world_allocate(sim);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(view_buffer_at(sim, view_meters), block);
  EXPECT_EQ(view_buffer_at(sim, view_brain), block + 1600);
  EXPECT_EQ(view_buffer_at(sim, view_terrain), block + 9792);
  EXPECT_EQ(view_buffer_at(sim, view_map), block + 75328);
  EXPECT_EQ(view_buffer_at(sim, static_cast<view_number>(5)), block);
}

// Only whole 4-byte words are set: length 7 gives 7 / 4 * 4 = 4 bytes of 255 and leaves the rest
// at 0. The array is longer than the longest length, so a write past the end shows.
TEST(BytesErase, SetsWholeWordsAndLeavesTheRemainder) {
  for (std::size_t length : {0u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::uint8_t bytes[12] = {};
    bytes_erase(bytes, length);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      EXPECT_EQ(bytes[i], i < length / 4 * 4 ? 255 : 0) << "length " << length << " byte " << i;
  }
}

// The arguments run in the opposite order to memcpy, and the sixth byte shows that the copy stops
// at the length.
TEST(BytesCopy, SourceComesFirst) {
  const std::uint8_t from[5] = {1, 2, 3, 4, 5};
  std::uint8_t to[6] = {9, 9, 9, 9, 9, 9};
  bytes_copy(from, to, 5);
  EXPECT_EQ(to[0], 1);
  EXPECT_EQ(to[4], 5);
  EXPECT_EQ(to[5], 9);
}

TEST(SexRatio, ReportsTheWorldsTerms) {
  world w = {};
  w.ratio_female = 3;
  w.ratio_male = 7;
  sex_ratio r = sex_ratio_query(w);
  EXPECT_EQ(r.female, 3u);
  EXPECT_EQ(r.male, 7u);
}

}  // namespace
