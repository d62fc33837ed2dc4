// Whole islands, settled weather and scores on them, held to fingerprints taken from a separate,
// slow model of the generator, the weather and the queries. The other land tests compare the
// code with a twin written beside it; these figures come from outside, so a misreading that the
// code and its twin share still shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/error_report.h"
#include "land/land_fixture.h"
#include "land/land_query.h"
#include "land/topography.h"
#include "land/weather.h"

namespace {

// 32-bit FNV-1a over a byte range.
std::uint32_t fingerprint(const void* bytes, std::size_t count) {
  // Unsigned arithmetic wraps modulo 2^32, which the hash relies on. The xor comes before the
  // multiply, as FNV-1a requires, and an empty range returns the starting value 2166136261
  // unchanged.
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < count; ++i) h = (h ^ b[i]) * 16777619u;
  return h;
}

// Grows an island from the two generator words with the clock reset. The scratch buffer starts as
// 0xA5 instead of zeros, so a generator that read scratch before writing it would miss the stored
// figures.
std::unique_ptr<hand_island> grown(std::uint16_t w0, std::uint16_t w1) {
  auto island = hand_island_make(0);
  island->land.generator = {{w0, w1}};
  std::vector<std::uint8_t> scratch(map_cells, 0xA5);
  topography_generate(island->land, true, scratch.data());
  return island;
}

// The generator words, then what the map grown from them must show: the hash of all its bytes, the
// number of cells at or above water_line, and three single heights.
struct island_case {
  std::uint16_t w0, w1;
  std::uint32_t map_print, land_cells;
  std::uint8_t at_0_0, at_255_255, at_100_37;
};

TEST(ReferenceIsland, WholeMapsForSeveralWords) {
  const island_case cases[] = {
      {0, 0, 0x6499ab8e, 29278, 128, 126, 142},
      {1, 2, 0xd57815b7, 8109, 89, 92, 142},
      {12345, 54321, 0x158d4d90, 23363, 162, 168, 79},
      {65535, 65535, 0x74b1971b, 51720, 142, 143, 123},
      {22084, 7, 0x29183a7b, 17055, 140, 133, 111},
  };
  for (const island_case& c : cases) {
    auto island = grown(c.w0, c.w1);
    std::uint32_t land_cells = 0;
    for (std::uint8_t h : island->map) land_cells += h >= water_line;
    EXPECT_EQ(land_cells, c.land_cells) << c.w0 << " " << c.w1;
    EXPECT_EQ(hand_island_cell(*island, 0, 0), c.at_0_0) << c.w0 << " " << c.w1;
    EXPECT_EQ(hand_island_cell(*island, 255, 255), c.at_255_255) << c.w0 << " " << c.w1;
    EXPECT_EQ(hand_island_cell(*island, 100, 37), c.at_100_37) << c.w0 << " " << c.w1;
    // The hash covers every cell but cannot say which one differs. The count and the single
    // heights above it give a first hint, and since these are EXPECT checks they are all reported
    // together.
    EXPECT_EQ(fingerprint(island->map, map_cells), c.map_print) << c.w0 << " " << c.w1;
  }
}

// lowest and highest cover the pressures only, while grid_print covers the whole grid, forcing and
// change_total included.
struct weather_case {
  std::uint16_t w0, w1;
  std::uint32_t grid_print;
  std::int32_t change_total, at_3_70, at_127_127, lowest, highest;
};

TEST(ReferenceIsland, SettledWeather) {
  diagnostics report = {};
  const weather_case cases[] = {
      {1, 2, 0x6540a4a2, 676, 15963, 16770, -84655, 84630},
      {12345, 54321, 0xb9f53c2a, 1201, -12441, -8825, -93612, 97195},
  };
  for (const weather_case& c : cases) {
    auto island = grown(c.w0, c.w1);
    // The grid starts filled with -5, so the figures match only if settling replaces all the old
    // contents.
    auto grid = weather_grid_make(-5);
    weather_settle(report, &island->land, grid.get());
    EXPECT_EQ(grid->change_total, c.change_total) << c.w0;
    EXPECT_EQ(weather_pressure_at(report, grid.get(), 3, 70), c.at_3_70) << c.w0;
    EXPECT_EQ(weather_pressure_at(report, grid.get(), 127, 127), c.at_127_127) << c.w0;
    std::int32_t lowest = grid->values[0], highest = grid->values[0];
    // Pressures sit at even indices with the forcing of the same cell right after, so a step of 2
    // visits pressures alone. Cell (3, 70), for example, has its pressure at 256 * 3 + 140 = 908
    // and its forcing at 909.
    for (std::uint32_t i = 0; i < weather_values; i += 2) {
      lowest = std::min(lowest, grid->values[i]);
      highest = std::max(highest, grid->values[i]);
    }
    EXPECT_EQ(lowest, c.lowest) << c.w0;
    EXPECT_EQ(highest, c.highest) << c.w0;
    // This hashes the struct as it lies in memory, so a change to its field order, value width or
    // byte order alters the print even when the weather is the same.
    EXPECT_EQ(fingerprint(grid.get(), sizeof(weather_grid)), c.grid_print) << c.w0;
  }
}

// x and y are map cells, and scores is indexed by operator number.
struct score_case {
  std::uint16_t time;
  std::int32_t x, y, weather_class;
  std::int32_t scores[biology_operator_count];
};

TEST(ReferenceIsland, ScoresOnASettledIsland) {
  diagnostics report = {};
  auto island = grown(12345, 54321);
  auto grid = weather_grid_make();
  weather_settle(report, &island->land, grid.get());
  // Emptied after settling, so the count checked at the end covers the queries alone.
  error_list_clear(report);
  // night, dawn and noon at four points; (130, 60) lies under cloud
  const score_case cases[] = {
      {100, 68, 32, 3, {40, 22, 126, 0, 59, 139, 92, 105, 126, 130, 92, 119, 92}},
      {100, 130, 60, 4, {25, 48, 82, 0, 99, 129, 90, 115, 82, 174, 90, 139, 90}},
      {100, 253, 230, 3, {45, 121, 25, 0, 194, 118, 109, 137, 25, 231, 109, 166, 109}},
      {100, 241, 194, 3, {50, 110, 30, 0, 150, 108, 90, 124, 30, 226, 90, 158, 90}},
      {360, 68, 32, 6, {40, 22, 126, 115, 59, 139, 92, 105, 133, 135, 100, 126, 108}},
      {360, 130, 60, 6, {25, 48, 82, 122, 99, 129, 90, 115, 108, 154, 101, 137, 105}},
      {360, 253, 230, 6, {45, 121, 25, 140, 194, 118, 109, 137, 70, 173, 119, 149, 111}},
      {360, 241, 194, 6, {50, 110, 30, 132, 150, 108, 90, 124, 77, 175, 104, 146, 101}},
      {720, 68, 32, 0, {40, 22, 126, 46, 59, 139, 92, 105, 168, 170, 77, 149, 131}},
      {720, 130, 60, 1, {25, 48, 82, 102, 99, 129, 90, 115, 118, 164, 94, 144, 111}},
      {720, 253, 230, 0, {45, 121, 25, 206, 194, 118, 109, 137, 37, 140, 141, 127, 89}},
      {720, 241, 194, 0, {50, 110, 30, 154, 150, 108, 90, 124, 66, 164, 111, 139, 94}},
  };
  for (const score_case& c : cases) {
    // Only the clock changes between cases; the weather is not stepped. Scores that differ between
    // times at one point therefore come from the time of day: 100 is 01:40, 360 is 06:00 and 720
    // is noon.
    island->land.time = c.time;
    // The class query takes positions 64 times finer than map cells, so (68, 32) is passed as
    // (4352, 2048). The score query below takes the cell itself.
    EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), c.x * 64, c.y * 64),
              c.weather_class)
        << c.time << " " << c.x << " " << c.y;
    for (std::int32_t op = 0; op < static_cast<std::int32_t>(biology_operator_count); ++op)
      EXPECT_EQ(biology_value_at(report, island->land, *grid, c.x, c.y, op), c.scores[op])
          << c.time << " " << c.x << " " << c.y << " operator " << op;
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

}  // namespace
