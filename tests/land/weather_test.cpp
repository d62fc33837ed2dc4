#include "land/weather.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "land/land_fixture.h"
#include "land/topography.h"

namespace {

std::int32_t& pressure(weather_grid& grid, std::int32_t x, std::int32_t y) {
  return grid.values[weather_pressure_index(x, y)];
}
std::int32_t& forcing(weather_grid& grid, std::int32_t x, std::int32_t y) {
  return grid.values[weather_pressure_index(x, y) + 1];
}

std::vector<std::string> reported(const diagnostics& report) {
  return std::vector<std::string>(report.errors.slots,
                                  report.errors.slots + report.errors.error_count);
}

// One step written with 64-bit sums and floor division, for comparison; valid while no value
// leaves the 32-bit range.
void plain_step(weather_grid& grid) {
  auto floor_div = [](std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
  };
  const std::int64_t bias = floor_div(grid.change_total, 128);
  std::int64_t sum = 0;
  for (int i = 0; i < 128; ++i)
    for (int j = 0; j < 128; ++j) {
      const std::int64_t d = std::int64_t{forcing(grid, i, j)} - pressure(grid, i + 1, j) +
                             pressure(grid, i - 1, j) - pressure(grid, i, j + 1) +
                             pressure(grid, i, j - 1);
      pressure(grid, j, i) =
          static_cast<std::int32_t>(pressure(grid, j, i) + floor_div(d - bias, 128));
      sum += d;
    }
  grid.change_total = static_cast<std::int32_t>(sum);
}

std::unique_ptr<hand_island> generated_island(std::uint16_t w0, std::uint16_t w1) {
  auto island = hand_island_make(0);
  island->land.generator = {{w0, w1}};
  std::vector<std::uint8_t> scratch(map_cells);
  topography_generate(island->land, true, scratch.data());
  return island;
}

bool grids_equal(const weather_grid& a, const weather_grid& b) {
  return std::memcmp(&a, &b, sizeof(weather_grid)) == 0;
}

TEST(WeatherSettle, FlatIslandAtTheWaterLineStaysCalm) {
  diagnostics report = {};
  auto island = hand_island_make(water_line);
  auto grid = weather_grid_make(12345);
  weather_settle(report, &island->land, grid.get());
  for (int extra = 0; extra < 10; ++extra) weather_step(report, grid.get());
  for (std::uint32_t i = 0; i < weather_values; ++i) ASSERT_EQ(grid->values[i], 0) << i;
  EXPECT_EQ(grid->change_total, 0);
}

TEST(WeatherSettle, ForcingFollowsTheReliefAndWraps) {
  diagnostics report = {};
  // one raised weather cell (0, 10): its four map cells stand 10 above the water line
  auto island = hand_island_make(water_line);
  for (std::uint32_t x : {0u, 1u})
    for (std::uint32_t y : {20u, 21u}) hand_island_cell(*island, x, y) = water_line + 10;
  auto grid = weather_grid_make();
  weather_settle(report, &island->land, grid.get());
  const std::int32_t raised = 40 * 256;
  struct forcing_case {
    std::int32_t x, y, expected;
  };
  for (const forcing_case& c :
       {forcing_case{127, 10, raised}, forcing_case{1, 10, -raised}, forcing_case{0, 9, raised},
        forcing_case{0, 11, -raised}, forcing_case{0, 10, 0}, forcing_case{1, 11, 0}})
    EXPECT_EQ(forcing(*grid, c.x, c.y), c.expected) << c.x << " " << c.y;
  std::uint32_t forced = 0;
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) forced += forcing(*grid, x, y) != 0;
  EXPECT_EQ(forced, 4u);
}

TEST(WeatherSettle, MatchesPlainStepsFromTheRelief) {
  diagnostics report = {};
  auto island = generated_island(12345, 54321);
  auto grid = weather_grid_make();
  weather_settle(report, &island->land, grid.get());

  auto expected = weather_grid_make();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const landscape& l = island->land;
      pressure(*expected, x, y) =
          (topography_height(l, 2 * x, 2 * y) + topography_height(l, 2 * x + 1, 2 * y) +
           topography_height(l, 2 * x, 2 * y + 1) + topography_height(l, 2 * x + 1, 2 * y + 1) -
           512) *
          256;
    }
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      forcing(*expected, x, y) = pressure(*expected, x + 1, y) - pressure(*expected, x - 1, y) +
                                 pressure(*expected, x, y + 1) - pressure(*expected, x, y - 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) pressure(*expected, x, y) = 0;
  for (int step = 0; step < 256; ++step) plain_step(*expected);
  EXPECT_TRUE(grids_equal(*grid, *expected));

  // and further steps keep agreeing
  for (int step = 0; step < 20; ++step) {
    weather_step(report, grid.get());
    plain_step(*expected);
  }
  EXPECT_TRUE(grids_equal(*grid, *expected));
}

TEST(WeatherSettle, DependsOnTheIslandOnly) {
  diagnostics report = {};
  auto island = generated_island(40000, 3);
  auto fresh = weather_grid_make(0);
  weather_settle(report, &island->land, fresh.get());
  // a grid left over from another world, with a large change total
  auto used = weather_grid_make(-7777777);
  weather_settle(report, &island->land, used.get());
  EXPECT_TRUE(grids_equal(*fresh, *used));
}

TEST(WeatherSettle, MissingArgumentsAreReportedInOrder) {
  diagnostics report = {};
  auto island = hand_island_make(200);
  auto grid = weather_grid_make(99);
  struct missing_case {
    bool land, weather;
    std::vector<std::string> messages;
  };
  const missing_case cases[] = {
      {false, false, {"Land Unset", "Weather Unset"}},
      {false, true, {"Land Unset"}},
      {true, false, {"Weather Unset"}},
  };
  for (const missing_case& c : cases) {
    error_list_clear(report);
    weather_settle(report, c.land ? &island->land : nullptr, c.weather ? grid.get() : nullptr);
    EXPECT_EQ(reported(report), c.messages);
  }
  for (std::int32_t value : grid->values) ASSERT_EQ(value, 99);
  EXPECT_EQ(grid->change_total, 99);
}

TEST(WeatherStep, ChangeAroundACellMovesItsMirror) {
  diagnostics report = {};
  // only (70, 3) is forced: the sweep meets it once, and its mirror (3, 70) has no neighbour
  // that the sweep visits afterwards
  for (std::int32_t force : {1000, -1000}) {
    auto grid = weather_grid_make();
    forcing(*grid, 70, 3) = force;
    weather_step(report, grid.get());
    const std::int32_t moved = force == 1000 ? 7 : -8;  // shifted down, toward minus infinity
    EXPECT_EQ(pressure(*grid, 3, 70), moved);
    EXPECT_EQ(pressure(*grid, 70, 3), 0);
    std::uint32_t changed = 0;
    for (int x = 0; x < 128; ++x)
      for (int y = 0; y < 128; ++y) changed += pressure(*grid, x, y) != 0;
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(grid->change_total, force);
    EXPECT_EQ(forcing(*grid, 70, 3), force);
  }
}

TEST(WeatherStep, NewPressuresCountLaterInTheSameSweep) {
  diagnostics report = {};
  // (0, 5) is forced; its change lands on (5, 0), which the sweep reads again around (4, 0)
  // and (6, 0), both visited later
  auto grid = weather_grid_make();
  forcing(*grid, 0, 5) = 12800;
  weather_step(report, grid.get());
  EXPECT_EQ(pressure(*grid, 5, 0), 100);
  // around (4, 0): d = -p(5, 0) = -100 goes to (0, 4); around (6, 0): d = +100 to (0, 6)
  EXPECT_EQ(pressure(*grid, 0, 4), -1);
  EXPECT_EQ(pressure(*grid, 0, 6), 0);
}

TEST(WeatherStep, BiasIsTheLastTotalShiftedDown) {
  diagnostics report = {};
  // cell (0, 0) is the first visited and its own mirror: on an empty grid it moves by
  // (0 - bias) >> 7 and never again in the sweep
  struct bias_case {
    std::int32_t change_total, first_cell;
  };
  for (const bias_case& c :
       {bias_case{0, 0}, bias_case{-1, 0}, bias_case{-16257, 1}, bias_case{8192, -1},
        bias_case{-16384, 1}, bias_case{16383, -1}, bias_case{127, 0}}) {
    auto grid = weather_grid_make();
    grid->change_total = c.change_total;
    weather_step(report, grid.get());
    EXPECT_EQ(pressure(*grid, 0, 0), c.first_cell) << c.change_total;
  }
}

TEST(WeatherStep, ExtremeValuesWrapAsThirtyTwoBitIntegers) {
  diagnostics report = {};
  // every value at the top of the range and the total at the bottom: around (0, 0) the four
  // pressures cancel, d is the forcing, and d - bias wraps past the top
  auto grid = weather_grid_make(2147483647);
  grid->change_total = -2147483647 - 1;
  weather_step(report, grid.get());
  // bias = -16777216; d - bias wraps to -2130706433, shifted down to -16646145
  EXPECT_EQ(pressure(*grid, 0, 0), 2147483647 - 16646145);
}

// One step exactly as the sweep is defined, cell by cell in 32-bit wrapping arithmetic with
// every neighbour index taken mod 128: the reference for the engine's faster sweep.
void wrapping_step(weather_grid& grid) {
  auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  const std::uint32_t bias = u(grid.change_total >> 7);
  std::uint32_t sum = 0;
  for (int i = 0; i < 128; ++i)
    for (int j = 0; j < 128; ++j) {
      const std::uint32_t d = u(forcing(grid, i, j)) - u(pressure(grid, (i + 1) % 128, j)) +
                              u(pressure(grid, (i + 127) % 128, j)) -
                              u(pressure(grid, i, (j + 1) % 128)) +
                              u(pressure(grid, i, (j + 127) % 128));
      std::int32_t& mirror = pressure(grid, j, i);
      mirror = static_cast<std::int32_t>(u(mirror) + u(static_cast<std::int32_t>(d - bias) >> 7));
      sum += d;
    }
  grid.change_total = static_cast<std::int32_t>(sum);
}

TEST(WeatherStep, MatchesTheCellByCellSweepOnRandomGrids) {
  diagnostics report = {};
  std::mt19937 draw(20261222);
  // Full 32-bit values (every sum wraps), small ones of both signs (the shifts round toward
  // minus infinity), and single forced cells on the diagonal, beside it and at the seams,
  // whose moves the sweep reads again within the same run.
  enum class fill_kind { full, small, single };
  for (fill_kind kind : {fill_kind::full, fill_kind::small, fill_kind::single}) {
    for (int trial = 0; trial < 40; ++trial) {
      auto grid = weather_grid_make();
      if (kind == fill_kind::single) {
        const int spots[][2] = {{0, 0}, {127, 127}, {0, 127},   {127, 0}, {5, 5}, {5, 6},
                                {6, 5}, {126, 127}, {127, 126}, {0, 1},   {1, 0}, {64, 63}};
        const auto& spot = spots[trial % 12];
        forcing(*grid, spot[0], spot[1]) = static_cast<std::int32_t>(draw());
        pressure(*grid, spot[1], spot[0]) = static_cast<std::int32_t>(draw());
      } else {
        for (std::int32_t& value : grid->values)
          value = kind == fill_kind::full ? static_cast<std::int32_t>(draw())
                                          : static_cast<std::int32_t>(draw() % 4001) - 2000;
      }
      grid->change_total = static_cast<std::int32_t>(draw());
      auto expected = weather_grid_make();
      std::memcpy(expected.get(), grid.get(), sizeof(weather_grid));
      for (int step = 0; step < 3; ++step) {
        weather_step(report, grid.get());
        wrapping_step(*expected);
        ASSERT_TRUE(grids_equal(*grid, *expected))
            << "kind " << static_cast<int>(kind) << " trial " << trial << " step " << step;
      }
    }
  }
  EXPECT_EQ(report.errors.error_count, 0u);
}

TEST(WeatherStep, MissingGridIsReported) {
  diagnostics report = {};
  error_list_clear(report);
  weather_step(report, nullptr);
  EXPECT_EQ(reported(report), std::vector<std::string>{"Weather Unset"});
}

TEST(WeatherPressureAt, ReadsTheCellAndRefusesOutsideTheGrid) {
  diagnostics report = {};
  auto grid = weather_grid_make();
  for (std::uint32_t i = 0; i < weather_values; ++i) grid->values[i] = static_cast<std::int32_t>(i);
  struct query_case {
    std::int32_t x, y, expected;
    const char* message;
  };
  const query_case cases[] = {
      {127, 127, 32766, nullptr},           {0, 0, 0, nullptr},
      {3, 70, 256 * 3 + 140, nullptr},      {128, 5, -1, "Weather Location Out"},
      {5, 128, -1, "Weather Location Out"}, {-1, 0, -1, "Weather Location Out"},
      {0, -1, -1, "Weather Location Out"},
  };
  for (const query_case& c : cases) {
    error_list_clear(report);
    EXPECT_EQ(weather_pressure_at(report, grid.get(), c.x, c.y), c.expected) << c.x << " " << c.y;
    EXPECT_EQ(reported(report),
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  error_list_clear(report);
  EXPECT_EQ(weather_pressure_at(report, nullptr, 200, 3), -1);
  EXPECT_EQ(reported(report), std::vector<std::string>{"Weather Unset"});
}

}  // namespace
