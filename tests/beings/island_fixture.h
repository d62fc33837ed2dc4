// A hand-made island for the being tests: a fresh zeroed world block (every cell sea at
// height 0, clock at 0, no beings), heights written cell by cell or a rectangle at a time,
// beings placed slot by slot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "land/landscape.h"
#include "land/world_clock.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"

class island_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    land = sim.w.land;
    heights = landscape_topography(*land);
  }
  void TearDown() override { world_block_release(sim); }

  void fill(std::uint8_t height) {
    for (std::uint32_t i = 0; i < map_cells; ++i) heights[i] = height;
  }
  void cell_set(std::uint32_t column, std::uint32_t row, std::uint8_t height) {
    heights[(column & 255) + 256 * (row & 255)] = height;
  }
  // Cells with first_column <= column < end_column and first_row <= row < end_row become
  // land at 200.
  void land_raise(std::uint32_t first_column, std::uint32_t end_column, std::uint32_t first_row,
                  std::uint32_t end_row) {
    for (std::uint32_t row = first_row; row < end_row; ++row)
      for (std::uint32_t column = first_column; column < end_column; ++column)
        cell_set(column, row, 200);
  }
  // Appends a being at (x, y) in location units; the slot keeps its brain reference.
  being& being_add(std::uint16_t x, std::uint16_t y, std::uint8_t facing = 0,
                   std::uint16_t id_number = 2) {
    being& b = sim.w.beings[sim.w.number_beings++];
    b.location_x = x;
    b.location_y = y;
    b.facing = facing;
    b.speed = 0;
    b.energy = 3000;
    b.id_number = id_number;
    b.date_of_birth = 0;
    b.speak = 0;
    b.seed = random_seed{{1, 1}};
    b.state = 0;
    return b;
  }

  simulation sim;
  world& w = sim.w;
  diagnostics& report = sim.w.report;
  landscape* land = nullptr;
  std::uint8_t* heights = nullptr;
};

// One cycle of the beings as the world runs it, the clock advanced by hand: all move, then the
// cycle's own steering pass (each awake one steered, each sleeping one state 0).
inline void beings_cycle_by_hand(simulation& sim) {
  world& w = sim.w;
  beings_move(w);
  world_steer_pass(sim);
  w.land->time = static_cast<std::uint16_t>((w.land->time + 1) % minutes_per_day);
}
