/*
 * Checks the land generator against a slow second implementation kept here, and the picture writer
 * against the bytes it must produce. plain_generate builds a height map from a seed alone, while
 * generated runs the real generator on a hand-made island and copies its map out, so the two can
 * be compared cell for cell. Further tests pin down what must not affect the map, such as old map
 * and scratch contents, and what generation must leave alone, such as the generator words.
 */
#include "land/topography.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "land/island_picture.h"
#include "land/land_fixture.h"
#include "temp_directory.h"
#include "world/simulation.h"
#include "world/world_block.h"

namespace {

using height_map = std::vector<std::uint8_t>;

// Index of a cell, row by row, with both coordinates wrapped at the map edge. Unsigned arithmetic
// makes this work below zero too: 0 - 1 masks to 255.
std::uint32_t cell(std::uint32_t x, std::uint32_t y) {
  return (x & 255) + 256 * (y & 255);
}

// The generator written out the slow way, to hold the faster one to: the diagonal passes are
// walked from the targets back to their two sources, and every sweep reads its nine cells
// directly.
height_map plain_generate(random_seed seed) {
  // The seed is taken by value, so drawing from it here leaves the caller's words as they were.
  height_map map(map_cells, 128), scratch(map_cells);
  for (std::uint32_t pass = 0; pass < 7; ++pass) {
    // side halves from 64 to 1 while blocks doubles from 1 to 64, so 4 * side * blocks is 256 in
    // every pass and the blocks exactly tile the map.
    const std::uint32_t side = 64 >> pass, blocks = 1u << pass;
    std::vector<bool> raised(map_cells);
    for (std::uint32_t by = 0; by < blocks; ++by)
      for (std::uint32_t bx = 0; bx < blocks; ++bx) {
        // One draw per block, row by row. The order matters, because each draw moves the seed on:
        // the seven passes take 1 + 4 + 16 + ... + 4096 = 5461 draws.
        const std::uint16_t bits = random_next(seed);
        // Each of the 16 bits decides one square of side * side cells. With side 64, cell (130,
        // 70) lies in column 2, row 1 and takes bit 4 * 1 + 2 = 6.
        for (std::uint32_t y = 0; y < 4 * side; ++y)
          for (std::uint32_t x = 0; x < 4 * side; ++x)
            raised[cell(4 * side * bx + x, 4 * side * by + y)] =
                (bits >> (4 * (y / side) + x / side)) & 1;
      }
    auto step = [&](std::uint32_t x, std::uint32_t y) { return raised[cell(x, y)] ? 20 : -20; };
    const bool diagonal = pass == 2 || pass == 3 || pass == 6;
    for (std::uint32_t v = 0; v < 256; ++v)
      for (std::uint32_t u = 0; u < 256; ++u) {
        // Stays 0 in a diagonal pass where u and v differ in parity, because x + y and x - y are
        // always both even or both odd.
        int change = 0;
        if (!diagonal) {
          change = step(u, v);
        } else if ((u & 1) == (v & 1)) {
          // u = x + y and v = x - y: x = (u + v) / 2, y = (u - v) / 2, and the same shifted
          // by 128 in both coordinates
          const std::uint32_t x = ((u + v) & 511) / 2, y = ((u - v) & 511) / 2;
          // For (u, v) = (3, 1) the sources are (2, 1) and (130, 129). Their steps add up to -40,
          // 0 or 40.
          change = step(x, y) + step(x + 128, y + 128);
        }
        // The cast keeps the low 8 bits, so a height wraps instead of stopping at the limits: 250
        // + 20 would be stored as 14.
        map[cell(u, v)] = static_cast<std::uint8_t>(map[cell(u, v)] + change);
      }
    // The sweeps alternate between the two maps, since averaging in place would mix new heights
    // into later sums. An even number of sweeps leaves the result in map. Dividing by 9 drops the
    // fraction.
    for (int sweep = 0; sweep < 4; ++sweep) {
      height_map& from = sweep % 2 == 0 ? map : scratch;
      height_map& to = sweep % 2 == 0 ? scratch : map;
      for (std::uint32_t y = 0; y < 256; ++y)
        for (std::uint32_t x = 0; x < 256; ++x) {
          int sum = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += from[cell(x + dx, y + dy)];
          to[cell(x, y)] = static_cast<std::uint8_t>(sum / 9);
        }
    }
  }
  return map;
}

// Runs the real generator without a clock reset and returns a copy of the map, so a later run on
// the same island cannot change an earlier result.
height_map generated(hand_island& island, std::uint8_t scratch_fill) {
  height_map scratch(map_cells, scratch_fill);
  topography_generate(island.land, false, scratch.data());
  return height_map(island.map, island.map + map_cells);
}

const random_seed generators[] = {{{0, 0}},     {{1, 2}},         {{12345, 54321}},
                                  {{40000, 3}}, {{65535, 65535}}, {{0, 1}}};

TEST(TopographyGenerate, MatchesThePlainDefinition) {
  auto island = hand_island_make(0);
  for (const random_seed& g : generators) {
    island->land.generator = g;
    EXPECT_EQ(generated(*island, 0), plain_generate(g)) << g.w[0] << " " << g.w[1];
  }
}

TEST(TopographyGenerate, SameWordsSameIslandWhateverTheMapsHeld) {
  auto island = hand_island_make(0);
  island->land.generator = {{12345, 54321}};
  const height_map first = generated(*island, 0);
  // Both the map and the scratch buffer now hold other values than in the first run, so any cell
  // that depended on old contents would show.
  std::memset(island->map, 7, map_cells);
  EXPECT_EQ(generated(*island, 255), first);
  EXPECT_EQ(generated(*island, 128), first);
  EXPECT_EQ(island->land.generator.w[0], 12345);
  EXPECT_EQ(island->land.generator.w[1], 54321);

  island->land.generator = {{12346, 54321}};
  EXPECT_NE(generated(*island, 0), first);
}

TEST(TopographyGenerate, ZeroWordsGrowFromTheReplacementState) {
  // random_next takes a zero state as (38386, 19883), so both pairs draw the same values
  auto island = hand_island_make(0);
  island->land.generator = {{0, 0}};
  const height_map from_zero = generated(*island, 0);
  island->land.generator = {{38386, 19883}};
  EXPECT_EQ(generated(*island, 0), from_zero);

  // The island must have both land and water; an all-sea or all-land map fails.
  std::uint32_t land_cells = 0;
  for (std::uint8_t h : from_zero) land_cells += h >= water_line;
  EXPECT_GT(land_cells, 0u);
  EXPECT_LT(land_cells, map_cells);
}

TEST(TopographyGenerate, ResetFlagClearsTheClockOnly) {
  auto island = hand_island_make(0);
  for (bool reset : {false, true}) {
    island->land.time = 1000;
    island->land.date = 2000;
    island->land.century = 3;
    island->land.generator = {{5, 6}};
    height_map scratch(map_cells);
    topography_generate(island->land, reset, scratch.data());
    EXPECT_EQ(island->land.time, reset ? 0 : 1000);
    EXPECT_EQ(island->land.date, reset ? 0 : 2000);
    EXPECT_EQ(island->land.century, reset ? 0 : 3);
    EXPECT_EQ(island->land.generator.w[0], 5);
    EXPECT_EQ(island->land.generator.w[1], 6);
  }
}

TEST(TopographyGenerate, InTheWorldBlockUsesTheMapBufferAsScratch) {
  simulation sim;
  ASSERT_NE(world_allocate(sim), nullptr);
  landscape& land = *sim.w.land;
  land.generator = {{1, 2}};
  std::uint8_t* map_buffer = view_buffer_at(sim, view_map);
  std::uint8_t* weather_start = reinterpret_cast<std::uint8_t*>(sim.w.weather);
  // A marker at the start of the weather data, checked after generation to catch writes that stray
  // into it.
  std::memset(weather_start, 0x5A, 64);
  topography_generate(land, true, map_buffer);
  const std::uint8_t* topography = landscape_topography(land);
  EXPECT_EQ(height_map(topography, topography + map_cells), plain_generate({{1, 2}}));
  // the sweeps stay inside their two maps
  for (int i = 0; i < 64; ++i) ASSERT_EQ(weather_start[i], 0x5A) << i;
  world_block_release(sim);
}

TEST(IslandPicture, WritesHeaderAndHeightsRowByRow) {
  temp_directory folder;
  auto island = hand_island_make(0);
  island->land.generator = {{777, 999}};
  generated(*island, 0);
  const std::filesystem::path path = folder.path / "island.pgm";
  ASSERT_TRUE(island_write_pgm(path, island->land));

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "P5\n256 256\n255\n";
  // The header is 15 bytes and the heights 65536. This has to be an ASSERT, because the memcmp
  // below would read past the end of a shorter string.
  ASSERT_EQ(bytes.size(), header.size() + map_cells);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  EXPECT_EQ(std::memcmp(bytes.data() + header.size(), island->map, map_cells), 0);

  // The parent folder does not exist, so the writer must return false and not create it.
  EXPECT_FALSE(island_write_pgm(folder.path / "missing" / "island.pgm", island->land));
}

}  // namespace
