/*
 * Checks how the world's one block is requested and divided, along with small byte helpers and the
 * sex ratio query. world_allocate fills the shared the_world and engine, so the fixture releases
 * the block after each test. The limited allocator records the requests, and refuse_above decides
 * which of them succeeds.
 */
#include "core/world_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "core/world.h"
#include "land/landscape.h"
#include "limited_allocator.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

class WorldAllocate : public ::testing::Test {
 protected:
  // refuse_above is not set here, so each test sets it before it allocates.
  void SetUp() override {
    requests.clear();
    block_allocator_set(limited_allocator);
  }
  void TearDown() override {
    block_allocator_set(nullptr);
    world_block_release();
  }
};

TEST_F(WorldAllocate, FallsBackThroughThreeSizes) {
  struct size_case {
    std::size_t granted_up_to;
    std::uint32_t max_beings;
    std::size_t request_count;
  };
  // Each fallback asks for three quarters of the size before. Past offset 337492 a being needs a
  // 40-byte record and a 65536-byte brain region: 90 of them end at 6239332, inside 6291456, and a
  // 91st would not fit.
  for (const size_case& c : {size_case{6291456, 90, 1}, size_case{6291456 * 3 / 4, 66, 2},
                             size_case{6291456 * 9 / 16, 48, 3}}) {
    requests.clear();
    refuse_above = c.granted_up_to;
    ASSERT_NE(world_allocate(), nullptr);
    EXPECT_EQ(the_world.max_beings, c.max_beings);
    EXPECT_EQ(requests.size(), c.request_count);
    EXPECT_EQ(requests.back(), c.granted_up_to);
  }
}

TEST_F(WorldAllocate, GivesUpAfterExactlyThreeRequests) {
  refuse_above = 0;
  EXPECT_EQ(world_allocate(), nullptr);
  EXPECT_EQ(requests, (std::vector<std::size_t>{6291456, 4718592, 3538944}));
  EXPECT_EQ(engine.world_block, nullptr);
}

// The regions follow one another: the map starts 16 bytes into the land, and its 65536 cells end
// at 206416, where the weather begins.
TEST_F(WorldAllocate, LaysOutTheRegionsAtTheirOffsets) {
  refuse_above = 6291456;
  std::uint8_t* block = world_allocate();
  ASSERT_NE(block, nullptr);
  const world& w = the_world;
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(w.land), block + 140864);
  EXPECT_EQ(landscape_topography(*w.land), block + 140880);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(w.weather), block + 206416);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(w.beings), block + 337492);
  EXPECT_EQ(brain_area(w), block + 337492 + 90 * 40);
  for (std::uint32_t i = 0; i < w.max_beings; ++i) EXPECT_EQ(w.beings[i].brain, i);
  // the brains' store takes its regions and a little spacing, inside the block
  EXPECT_GE(brain_store_size(w), std::size_t{90} * 65536);
  // After the records 5950364 bytes remain and 90 regions take 5898240, which leaves 52124 for
  // spacing.
  EXPECT_LE(brain_area(w) + brain_store_size(w), block + 6291456);
  // zero-filled: the views, the map and the last brain region hold nothing yet
  for (std::uint32_t offset : {0u, 75328u, 140880u + 65535u, 206416u})
    EXPECT_EQ(block[offset], 0) << offset;
  // Starts as ones, so zeros can only come from the copy.
  std::vector<std::uint8_t> last_region(65536, 1);
  brain_region_copy_out(w, 89, last_region.data());
  for (std::uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(last_region[i], 0) << i;
}

// The gaps between the offsets give sizes of 1600, 8192 and 65536 bytes. Number 5 falls back to
// the first buffer.
TEST_F(WorldAllocate, ViewBuffersAndFallbackView) {
  refuse_above = 6291456;
  std::uint8_t* block = world_allocate();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(view_buffer_at(0), block);
  EXPECT_EQ(view_buffer_at(1), block + 1600);
  EXPECT_EQ(view_buffer_at(2), block + 9792);
  EXPECT_EQ(view_buffer_at(3), block + 75328);
  EXPECT_EQ(view_buffer_at(5), block);
}

// Erasing sets bytes to 255 in groups of four: length 7 sets 4 bytes and length 3 none.
TEST(BytesErase, SetsWholeWordsAndLeavesTheRemainder) {
  for (std::size_t length : {0u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::uint8_t bytes[12] = {};
    bytes_erase(bytes, length);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      EXPECT_EQ(bytes[i], i < length / 4 * 4 ? 255 : 0) << "length " << length << " byte " << i;
  }
}

// The argument order is the reverse of memcpy; the sixth byte shows that the copy stops at the
// length.
TEST(BytesCopy, SourceComesFirst) {
  const std::uint8_t from[5] = {1, 2, 3, 4, 5};
  std::uint8_t to[6] = {9, 9, 9, 9, 9, 9};
  bytes_copy(from, to, 5);
  EXPECT_EQ(to[0], 1);
  EXPECT_EQ(to[4], 5);
  EXPECT_EQ(to[5], 9);
}

TEST(SexRatio, ReportsTheWorldsTerms) {
  the_world.ratio_female = 3;
  the_world.ratio_male = 7;
  sex_ratio r = sex_ratio_query();
  EXPECT_EQ(r.female, 3u);
  EXPECT_EQ(r.male, 7u);
  // The world is global, so the terms are cleared for later tests.
  the_world = {};
}

}  // namespace
