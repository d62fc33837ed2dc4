// A flat island of land at height 200 with hand-placed beings, at midday of day 100. At midday
// every being is awake; at night a fed being standing still on land sleeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "beings/being.h"
#include "land/landscape.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"

constexpr std::uint16_t female_id = 0x5A03;  // gene 0 = 3
constexpr std::uint16_t male_id = 0x5A02;    // gene 0 = 2

class flat_island_world : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    std::memset(landscape_topography(*sim.w.land), 200, map_cells);
    sim.w.land->time = 600;
    sim.w.land->date = 100;
    sim.w.ratio_female = 1;
    sim.w.ratio_male = 1;
    sim.engine.being_steps_sum = 40;
  }
  void TearDown() override {
    sim.engine.being_steps_sum = 0;
    world_release(sim);
  }

  being& add(std::uint16_t x, std::uint16_t y, std::uint16_t id_number, std::uint16_t energy) {
    being& b = sim.w.beings[sim.w.number_beings++];
    b.location_x = x;
    b.location_y = y;
    b.energy = energy;
    b.id_number = id_number;
    b.seed = {{static_cast<std::uint16_t>(sim.w.number_beings), 77}};
    const std::uint16_t state[6] = {171, 0, 146, 86, 501, 73};
    std::memcpy(b.brain_state, state, sizeof state);
    return b;
  }
  simulation sim;
  void make_water(std::uint16_t x, std::uint16_t y) {
    landscape_topography(*sim.w.land)[x / 64 + 256 * (y / 64)] = 20;
  }
};
