// Pins the whole state of one world after a few hundred cycles, so that a rewrite of any hot
// path (the brain step, the weather sweep, steering) that changes a single bit is caught. The
// expected values were taken from this code after its rules were checked one by one; when a
// change to the rules is intended, take the new values and say why in the commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

// FNV-1a over a region of bytes, continuing from `hash`.
std::uint64_t bytes_hash(std::uint64_t hash, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

// Everything a cycle may change: clock, island, weather, the live beings and every brain.
std::uint64_t world_hash(const world& w) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  hash = bytes_hash(hash, w.land, 10);
  hash = bytes_hash(hash, landscape_topography(*w.land), map_cells);
  hash = bytes_hash(hash, w.weather, sizeof(weather_grid));
  hash = bytes_hash(hash, &w.number_beings, sizeof w.number_beings);
  hash = bytes_hash(hash, w.beings, sizeof(being) * w.number_beings);
  return brain_store_hash(w, hash);
}

TEST(GoldenWorld, StateAfterNightAndMorningIsUnchanged) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
  // Start shortly before dawn, so the run covers sleeping, waking and steering by day.
  sim.w.land->time = 300;
  for (int cycle = 0; cycle < 120; ++cycle) world_step(sim);
  const std::uint64_t at_dawn = world_hash(sim.w);
  for (int cycle = 0; cycle < 240; ++cycle) world_step(sim);
  const std::uint64_t by_morning = world_hash(sim.w);
  std::printf("dawn %016llx morning %016llx beings %u\n", static_cast<unsigned long long>(at_dawn),
              static_cast<unsigned long long>(by_morning), sim.w.number_beings);
  EXPECT_EQ(at_dawn, 0x7cf5c74be92b4ec4ull);
  EXPECT_EQ(by_morning, 0xe90a3cb1c554cb29ull);
  world_release(sim);
}

}  // namespace
