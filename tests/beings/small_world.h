// A freshly allocated, zero-filled world (all water, clock at 0, no beings) for the being
// tests, with helpers to raise land by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "beings/being.h"
#include "core/world.h"
#include "core/world_block.h"
#include "land/landscape.h"

class SmallWorld : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world_allocate(), nullptr); }
  void TearDown() override { world_block_release(); }

  world& w = the_world;

  // Cells with first_column <= column < end_column and first_row <= row < end_row become land.
  void land_raise(std::uint32_t first_column, std::uint32_t end_column, std::uint32_t first_row,
                  std::uint32_t end_row) {
    std::uint8_t* heights = landscape_topography(*w.land);
    for (std::uint32_t row = first_row; row < end_row; ++row)
      for (std::uint32_t column = first_column; column < end_column; ++column)
        heights[column + 256 * row] = 200;
  }
};
