// A small world built by hand over a real block, for the saved-world and summary tests: a
// clock, generator words, a patterned island and weather, and a few beings whose every field
// differs from its neighbours', so a value landing in the wrong place shows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "beings/being.h"
#include "core/error_report.h"
#include "land/landscape.h"
#include "world/simulation.h"
#include "world/world_block.h"

// Fills the world laid out by world_allocate with n live beings (n below max_beings).
inline void hand_world_fill(simulation& sim, std::uint32_t n) {
  world& w = sim.w;
  landscape& land = *w.land;
  land.time = 601;
  land.date = 1234;
  land.century = 7;
  land.generator = {{513, 40000}};
  land.unused_10[0] = 0xAB;
  land.unused_10[1] = 0xCD;
  std::uint8_t* heights = landscape_topography(land);
  for (std::uint32_t i = 0; i < map_cells; ++i) heights[i] = static_cast<std::uint8_t>(i * 31 + 5);
  std::uint8_t* weather = sim.engine.block + weather_offset;
  for (std::uint32_t i = 0; i < being_table_offset - weather_offset; ++i)
    weather[i] = static_cast<std::uint8_t>(i * 13);
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    being& b = w.beings[i];
    const std::uint16_t k = static_cast<std::uint16_t>(i * 100);
    b.location_x = static_cast<std::uint16_t>(64 * i + 1);
    b.location_y = static_cast<std::uint16_t>(16383 - i);
    b.facing = static_cast<std::uint8_t>(10 + i);
    b.speed = static_cast<std::uint8_t>(i % 40);
    b.energy = static_cast<std::uint16_t>(3855 - i);
    b.id_number = static_cast<std::uint16_t>(0x1234 + 3 * i);
    b.date_of_birth = static_cast<std::uint16_t>(1000 + i);
    b.speak = static_cast<std::uint16_t>(i & 1);
    b.seed = {{static_cast<std::uint16_t>(k + 1), static_cast<std::uint16_t>(k + 2)}};
    for (std::uint16_t j = 0; j < 6; ++j) b.brain_state[j] = static_cast<std::uint16_t>(k + 10 + j);
    b.unused_30[0] = 0x30;
    b.unused_30[1] = 0x31;
    b.state = static_cast<std::uint8_t>(i % 128);
  }
  w.number_beings = n;
  w.selected_being = n > 0 ? 1 : -1;
  w.ratio_female = 5;
  w.ratio_male = 6;
}

// The whole world record and every byte of the block that the layout uses.
struct world_snapshot {
  world record;
  std::vector<std::uint8_t> block;
};

inline std::size_t hand_world_block_bytes(const simulation& sim) {
  return world_block_bytes_used(sim);
}

inline world_snapshot world_snapshot_take(const simulation& sim) {
  world_snapshot s;
  s.record = sim.w;
  s.block.assign(sim.engine.block, sim.engine.block + hand_world_block_bytes(sim));
  return s;
}

// Field by field (the record has padding), then the block byte for byte.
inline void world_snapshot_expect_same(const simulation& sim, const world_snapshot& before,
                                       const std::string& label) {
  const world& now = sim.w;
  EXPECT_EQ(now.land, before.record.land) << label;
  EXPECT_EQ(now.weather, before.record.weather) << label;
  EXPECT_EQ(now.beings, before.record.beings) << label;
  EXPECT_EQ(now.number_beings, before.record.number_beings) << label;
  EXPECT_EQ(now.max_beings, before.record.max_beings) << label;
  EXPECT_EQ(now.ratio_female, before.record.ratio_female) << label;
  EXPECT_EQ(now.ratio_male, before.record.ratio_male) << label;
  EXPECT_EQ(now.selected_being, before.record.selected_being) << label;
  EXPECT_EQ(now.sighting_flag, before.record.sighting_flag) << label;
  ASSERT_EQ(before.block.size(), hand_world_block_bytes(sim)) << label;
  const std::uint8_t* block = sim.engine.block;
  std::size_t first_change = before.block.size();
  for (std::size_t i = 0; i < before.block.size(); ++i)
    if (block[i] != before.block[i]) {
      first_change = i;
      break;
    }
  EXPECT_EQ(first_change, before.block.size()) << label << ": the block changed at this offset";
}

// The reported texts, oldest first.
inline std::vector<std::string> reported_texts(const simulation& sim) {
  const diagnostics& report = sim.w.report;
  std::vector<std::string> texts;
  for (int i = 0; i < report.errors.error_count; ++i) texts.emplace_back(report.errors.slots[i]);
  return texts;
}
