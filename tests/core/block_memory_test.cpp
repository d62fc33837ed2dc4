/*
 * Drives block_grow through an allocator that records each requested size and refuses those above
 * a set limit. The fixture installs it before each test and holds one block in bytes, so whatever
 * block_grow leaves there is what TearDown frees. One test follows a growth that succeeds, the
 * other the refusals.
 */
#include "core/block_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "limited_allocator.h"

namespace {

class BlockGrow : public ::testing::Test {
 protected:
  void SetUp() override {
    limited_allocation::reset();
    block_allocator_set(limited_allocator);
  }
  void TearDown() override {
    block_free(bytes);
    block_allocator_set(nullptr);
    limited_allocation::reset();
  }
  std::uint8_t* bytes = nullptr;
};

TEST_F(BlockGrow, GrowsFourfoldKeepingTheFirstBytes) {
  std::uint32_t capacity = 8;
  bytes = static_cast<std::uint8_t*>(block_alloc(capacity));
  for (std::uint8_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
  // Only 7 of the 8 bytes are named as worth keeping, so the eighth is not compared afterwards.
  ASSERT_EQ(block_grow(bytes, capacity, 7), 0);
  EXPECT_EQ(capacity, 32u);
  for (std::uint8_t i = 0; i < 7; ++i) EXPECT_EQ(bytes[i], i * 3 + 1) << int{i};
  EXPECT_EQ(limited_allocation::requests, (std::vector<std::size_t>{8, 32}));
}

// A refusal, by the allocator or because four times the size passes 32 bits, leaves the text
// where and as it was; a size past the range is not even asked for.
TEST_F(BlockGrow, RefusalLeavesTheTextAsItWas) {
  struct refusal {
    std::uint32_t capacity;
    std::size_t refuse_above;
    std::vector<std::size_t> requests;
  };
  // 8 * 4 = 32 exceeds the limit of 8. 0x40000000 * 4 is exactly 2^32, one more than 32 bits hold.
  const refusal cases[] = {
      {8, 8, {8, 32}},
      {0x40000000u, SIZE_MAX, {8}},
      {0xFFFFFFFFu, SIZE_MAX, {8}},
  };
  for (const refusal& c : cases) {
    limited_allocation::reset();
    block_free(bytes);
    bytes = static_cast<std::uint8_t*>(block_alloc(8));
    bytes[0] = 'v';
    limited_allocation::refuse_above = c.refuse_above;
    std::uint8_t* const before = bytes;
    // The real block has 8 bytes; only the number claims more, so huge sizes need no memory.
    std::uint32_t capacity = c.capacity;
    EXPECT_EQ(block_grow(bytes, capacity, 1), -1) << c.capacity;
    EXPECT_EQ(bytes, before);
    EXPECT_EQ(bytes[0], 'v');
    EXPECT_EQ(capacity, c.capacity);
    EXPECT_EQ(limited_allocation::requests, c.requests) << c.capacity;
  }
}

}  // namespace
