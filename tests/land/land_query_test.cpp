#include "land/land_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_report.h"
#include "land/land_fixture.h"

namespace {

std::int32_t& pressure(weather_grid& grid, std::int32_t x, std::int32_t y) {
  return grid.values[weather_pressure_index(x, y)];
}

std::vector<std::string> reported(const diagnostics& report) {
  return std::vector<std::string>(report.errors.slots,
                                  report.errors.slots + report.errors.error_count);
}

class LandQuery : public ::testing::Test {
 protected:
  void SetUp() override { error_list_clear(report); }
  std::unique_ptr<hand_island> island = hand_island_make(water_line);
  std::unique_ptr<weather_grid> grid = weather_grid_make();
  diagnostics report = {};
};

TEST_F(LandQuery, ClassFollowsTheTimeOfDay) {
  struct time_case {
    std::uint16_t time;
    std::int32_t calm_class;
  };
  const time_case cases[] = {
      {0, 3},    {351, 3},  {352, 6},  {383, 6},  {384, 0},  {720, 0},
      {1151, 0}, {1152, 6}, {1183, 6}, {1184, 3}, {1439, 3},
  };
  for (const time_case& c : cases) {
    island->land.time = c.time;
    EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), 5000, 5000), c.calm_class)
        << c.time;
    pressure(*grid, 5000 / 128, 5000 / 128) = 200000;
    const std::int32_t rainy = c.calm_class == 6 ? 6 : c.calm_class + 2;
    EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), 5000, 5000), rainy) << c.time;
    pressure(*grid, 5000 / 128, 5000 / 128) = 0;
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST_F(LandQuery, ClassThresholdsOfPressure) {
  struct pressure_case {
    std::int32_t pressure, offset;
  };
  const pressure_case cases[] = {
      {-200000, 0}, {0, 0}, {32768, 0}, {32769, 1}, {98304, 1}, {98305, 2}, {2147483647, 2},
  };
  for (std::uint16_t time : {600, 1300}) {
    island->land.time = time;
    const std::int32_t base = time == 600 ? 0 : 3;
    for (const pressure_case& c : cases) {
      pressure(*grid, 10, 20) = c.pressure;
      EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), 10 * 128, 20 * 128),
                base + c.offset)
          << time << " " << c.pressure;
    }
  }
  // a cell holding -1 reads as a failed query
  pressure(*grid, 10, 20) = -1;
  EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), 10 * 128, 20 * 128), -1);
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST_F(LandQuery, ClassReadsTheWeatherCellOverTheLocation) {
  island->land.time = 600;
  pressure(*grid, 5, 100) = 50000;
  struct location_case {
    std::int32_t x, y, expected;
  };
  const location_case cases[] = {
      {5 * 128, 100 * 128, 1},
      {5 * 128 + 127, 100 * 128 + 127, 1},
      {5 * 128 + 128, 100 * 128, 0},
      {5 * 128 - 1, 100 * 128, 0},
      {5 * 128, 100 * 128 - 1, 0},
      // the map wraps every 16384 units
      {5 * 128 + 16384, 100 * 128 - 3 * 16384, 1},
  };
  for (const location_case& c : cases)
    EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), c.x, c.y), c.expected)
        << c.x << " " << c.y;
  // just below 0 is still map cell 0; a whole map cell below is the last weather column
  pressure(*grid, 0, 0) = 50000;
  EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), -1, -63), 1);
  pressure(*grid, 127, 0) = 100000;
  EXPECT_EQ(weather_class_at(report, &island->land, grid.get(), -64, 0), 2);
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST_F(LandQuery, ClassWithMissingRecords) {
  struct missing_case {
    bool land, weather;
    std::vector<std::string> messages;
  };
  const missing_case cases[] = {
      {false, true, {"Land Unset"}},
      {true, false, {"Weather Unset"}},
      {false, false, {"Land Unset", "Weather Unset"}},
  };
  island->land.time = 352;  // dawn needs no pressure, yet a missing grid is still a fault
  for (const missing_case& c : cases) {
    error_list_clear(report);
    EXPECT_EQ(weather_class_at(report, c.land ? &island->land : nullptr,
                               c.weather ? grid.get() : nullptr, 0, 0),
              -1);
    EXPECT_EQ(reported(report), c.messages);
  }
}

TEST_F(LandQuery, EveryOperatorOnAFlatCellAtTheWaterLine) {
  // terms on flat height 128: area 0, height 64, water 64, moving sun 128 (day only),
  // total sun 128
  struct operator_case {
    std::int32_t op, by_day, at_night;
  };
  const operator_case cases[] = {
      {biology_area, 0, 0},
      {biology_height, 64, 64},
      {biology_water, 64, 64},
      {biology_moving_sun, 128, 0},
      {biology_total_sun, 128, 128},
      {biology_bush, (192 + 64 + 128) / 3, (192 + 64 + 128) / 3},
      {biology_grass, (64 + 128) / 2, (64 + 128) / 2},
      {biology_tree, (256 + 64 + 64 + 128) / 4, (256 + 64 + 64 + 128) / 4},
      {biology_insect, (64 + 128) / 2, 64},
      {biology_mouse, (192 + 128) / 2, 192},
      {biology_parrot, (64 + 128 + 128) / 3, (64 + 128) / 2},
      {biology_lizard, (256 + 64 + 128) / 3, (256 + 64) / 2},
      {biology_eagle, (64 + 128 + 128) / 3, (64 + 128) / 2},
  };
  for (const operator_case& c : cases) {
    island->land.time = 720;
    EXPECT_EQ(biology_value_at(report, island->land, *grid, 40, 50, c.op), c.by_day) << c.op;
    island->land.time = 100;
    EXPECT_EQ(biology_value_at(report, island->land, *grid, 40, 50, c.op), c.at_night) << c.op;
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST_F(LandQuery, HeightAndWaterAtTheExtremes) {
  hand_island_cell(*island, 7, 8) = 0;
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 7, 8, biology_water), 256);
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 7, 8, biology_height), 0);
  hand_island_cell(*island, 7, 8) = 255;
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 7, 8, biology_height), 254);
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 7, 8, biology_water), 0);
}

// Cell (x, y) at height 100 with its right neighbour at 110 and the one below at 90:
// gx = 80, gy = -80, c = -28.
void slope_at(hand_island& island, std::uint32_t x, std::uint32_t y) {
  hand_island_cell(island, x, y) = 100;
  hand_island_cell(island, (x + 1) & 255, y) = 110;
  hand_island_cell(island, x, (y + 1) & 255) = 90;
}

TEST_F(LandQuery, SlopeTerms) {
  slope_at(*island, 30, 40);
  island->land.time = 100;
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 30, 40, biology_area),
            (6400 + 6400) >> 6);
  // (-28 * 11 + 80 * 11) >> 4 = 572 >> 4 = 35
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 30, 40, biology_total_sun), 128 + 35);
  // downhill to the right: (-28 * 11 - 80 * 11) = -1188, shifted down to -75
  hand_island_cell(*island, 31, 40) = 90;
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 30, 40, biology_total_sun), 128 - 75);
  // the lizard counts 256 - area, height and (by day) 256 - moving sun; at night two columns
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 30, 40, biology_lizard),
            (256 - 200 + ((100 * 100) >> 8)) / 2);
}

TEST_F(LandQuery, MovingSunFollowsTheHourAndTheClouds) {
  slope_at(*island, 30, 40);
  // the weather cell over map cell (30, 40) is (15, 20)
  struct sun_case {
    std::uint16_t time;
    std::int32_t pressure, expected;
  };
  const sun_case cases[] = {
      // noon: angle 32, both sines 19007 -> 593 + 840 = 1433; clear sky divides by 105
      {720, 0, ((13 * -28 + 13 * 80) >> 4) + 128},
      {720, 50000, ((10 * -28 + 10 * 80) >> 4) + 128},  // cloud: 135
      {720, 100000, ((8 * -28 + 8 * 80) >> 4) + 128},   // rain: 165
      {720, -1, ((19 * -28 + 19 * 80) >> 4) + 128},     // failed class -1: 75
      // dusk: angle 196, cosine side 922 / 105 = 8, sine side 4 / 105 = 0
      {1183, 100000, ((8 * -28) >> 4) + 128},
      // night: the column is not counted, and nothing else is
      {1184, 0, 0},
      {351, 0, 0},
  };
  for (const sun_case& c : cases) {
    island->land.time = c.time;
    pressure(*grid, 15, 20) = c.pressure;
    EXPECT_EQ(biology_value_at(report, island->land, *grid, 30, 40, biology_moving_sun), c.expected)
        << c.time << " " << c.pressure;
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

// A cell at the foot or the top of a sheer cliff: the slope terms run far outside 0..256, the
// "-" columns turn negative, and the signed shifts and the final division show their rounding.
TEST_F(LandQuery, CliffsRoundShiftsDownAndDivisionsTowardZero) {
  struct cliff_case {
    std::uint8_t h, right, below;
    std::uint16_t time;
    std::int32_t op, expected;
  };
  const cliff_case cases[] = {
      // foot of the cliff: gx = gy = 2040, c = -128
      {0, 255, 255, 720, biology_area, 130050},
      {0, 255, 255, 720, biology_moving_sun, 1681},
      {0, 255, 255, 720, biology_total_sun, 1442},
      // (256 - 130050) + 0 + (256 - 1681) = -131219, over three: -43739.67
      {0, 255, 255, 720, biology_lizard, -43739},
      {0, 255, 255, 100, biology_lizard, -64897},
      {0, 255, 255, 720, biology_tree, -32024},
      {0, 255, 255, 720, biology_insect, -584},
      // top of the cliff: gx = gy = -2040, c = 127
      // 13 * 127 - 13 * 2040 = -24869, shifted down to -1555
      {255, 0, 0, 720, biology_moving_sun, -1427},
      // 127 * 11 - 2040 * 11 = -21043, shifted down to -1316
      {255, 0, 0, 720, biology_total_sun, -1188},
      // 2 + 0 - 1188 = -1186, over three: -395.33
      {255, 0, 0, 720, biology_bush, -395},
      // 0 - 1427 - 1188 = -2615, over three: -871.67
      {255, 0, 0, 720, biology_parrot, -871},
      {255, 0, 0, 720, biology_mouse, 969},
      {255, 0, 0, 100, biology_lizard, -64770},
      {255, 0, 0, 100, biology_eagle, -594},
      // a real score of -1: 256 - (16 * 16 + 2 * 2) + 1 = -3, over two
      {16, 32, 18, 100, biology_lizard, -1},
  };
  for (const cliff_case& c : cases) {
    hand_island_cell(*island, 10, 10) = c.h;
    hand_island_cell(*island, 11, 10) = c.right;
    hand_island_cell(*island, 10, 11) = c.below;
    island->land.time = c.time;
    EXPECT_EQ(biology_value_at(report, island->land, *grid, 10, 10, c.op), c.expected)
        << int{c.h} << " " << c.time << " " << c.op;
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST_F(LandQuery, MouseAtNightCountsOnlyWater) {
  hand_island_cell(*island, 9, 9) = 100;
  island->land.time = 1300;
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 9, 9, biology_mouse),
            256 - ((156 * 156) >> 8));
}

TEST_F(LandQuery, CoordinatesWrapAtTheMapEdge) {
  // the neighbours of 255 are at 0; a wrong read past the row would meet height 128 instead
  slope_at(*island, 255, 255);
  for (std::int32_t x : {255, -1, 511})
    for (std::int32_t y : {255, -1, 767}) {
      EXPECT_EQ(biology_value_at(report, island->land, *grid, x, y, biology_area), 200)
          << x << " " << y;
      EXPECT_EQ(biology_value_at(report, island->land, *grid, x, y, biology_height),
                (100 * 100) >> 8);
    }
  slope_at(*island, 255, 10);
  EXPECT_EQ(biology_value_at(report, island->land, *grid, 255, 10, biology_area), 200);
}

TEST_F(LandQuery, OperatorOutsideTheTable) {
  for (std::int32_t op : {-1, 13, 1000}) {
    error_list_clear(report);
    EXPECT_EQ(biology_value_at(report, island->land, *grid, 0, 0, op), -1) << op;
    EXPECT_EQ(reported(report), std::vector<std::string>{"Operator out of range"});
  }
}

}  // namespace
