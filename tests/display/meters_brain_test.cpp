/*
 * Checks the gauge strip and the brain's cloud against exact pixels and points. Each meters test
 * adds and selects a fresh being, changes its fields or the world, then draws into a blank buffer
 * that the ink helpers read, so the order is add, change, draw. The brain tests fill a grid
 * holding the current and the previous state and read the points from a recording pen, once the
 * rate line has been checked and cut off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/brain_view.h"
#include "display/font.h"
#include "display/meters_view.h"
#include "display_fixture.h"

namespace {

// Ink is a cleared bit, at 32 bytes to a row, with the leftmost pixel of a byte in bit 7. Pixel
// (25, 12) is bit 6 of byte 32 * 12 + 3 = 387.
bool ink_at(const std::uint8_t* buffer, int x, int y) {
  return ((buffer[32 * y + x / 8] >> (7 - x % 8)) & 1) == 0;
}

struct meters_fixture : ::testing::Test {
  std::unique_ptr<hand_world> made = hand_world::make(0);
  std::uint8_t meters[1600];

  being& add() {
    made->fill(200);
    // Setting the count to zero first lets a loop call this once per case without piling up
    // beings.
    made->w.number_beings = 0;
    being& b = made->being_add(10, 10);
    made->w.selected_being = 0;
    return b;
  }
  void draw() {
    std::memset(meters, 255, sizeof meters);
    meters_draw(made->w, meters);
  }
  // Ink pixels in the rectangle x0..x1, y0..y1.
  int ink_count(int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += ink_at(meters, x, y);
    return n;
  }
};

TEST_F(meters_fixture, HandsAtMidnightPointUp) {
  add();
  draw();
  for (int y = 12; y <= 25; ++y) EXPECT_TRUE(ink_at(meters, 25, y)) << y;
  // The compass tick for m = 0 runs from (75, 41) to (75, 45).
  for (int y = 41; y <= 45; ++y) EXPECT_TRUE(ink_at(meters, 75, y)) << y;
  EXPECT_FALSE(ink_at(meters, 75, 40));
  // Heading 0 points east from the compass centre, 13 pixels.
  for (int x = 75; x <= 88; ++x) EXPECT_TRUE(ink_at(meters, x, 25)) << x;
}

TEST_F(meters_fixture, GenesAndSex) {
  struct gene_case {
    std::uint16_t id_number;
    std::vector<int> dash_rows;
    bool female;
  };
  // Each id has as many dash rows as set bits: 0x8004 has two, 0xFFFF sixteen. The female ids are
  // those with bit 0 set, 3 and 0xFFFF.
  for (const gene_case& c :
       {gene_case{3, {6, 7}, true}, gene_case{2, {6}, false}, gene_case{0, {}, false},
        gene_case{0x8004, {11, 41}, false},
        gene_case{0xFFFF, {6, 7, 11, 12, 16, 17, 21, 22, 26, 27, 31, 32, 36, 37, 41, 42}, true}}) {
    add().id_number = c.id_number;
    draw();
    for (int y = 0; y < 50; ++y) {
      const bool dash = std::find(c.dash_rows.begin(), c.dash_rows.end(), y) != c.dash_rows.end();
      for (int x = 190; x <= 195; ++x)
        EXPECT_EQ(ink_at(meters, x, y), dash) << c.id_number << " at " << x << "," << y;
    }
    EXPECT_EQ(ink_at(meters, 160, 36), c.female) << c.id_number;   // the cross below
    EXPECT_EQ(ink_at(meters, 169, 16), !c.female) << c.id_number;  // the arrow's head
  }
}

TEST_F(meters_fixture, GaugeMarks) {
  struct gauge_case {
    std::uint8_t speed;
    std::uint16_t energy;
    int speed_row;  // -1: no mark
    int energy_row;
  };
  // The rows on the scale follow 45 - speed and 45 - energy / 128 in whole numbers: speed 39 gives
  // 6, energy 3855 gives 45 - 30 = 15. Speed 0 and energy 127 both read zero and leave no mark.
  for (gauge_case c : {gauge_case{0, 127, -1, -1},
                       {1, 128, 44, 44},
                       {39, 3855, 6, 15},
                       // Above the scale but inside the buffer: where the reading puts it.
                       {43, 5504, 2, 2},
                       // Beyond the buffer's top: pinned to its top row.
                       {255, 65535, 0, 0}}) {
    being& b = add();
    b.speed = c.speed;
    b.energy = c.energy;
    draw();
    for (int y = 6; y <= 44; ++y) {
      for (int x = 106; x <= 112; ++x)
        EXPECT_EQ(ink_at(meters, x, y), y == c.speed_row) << "speed " << x << "," << y;
      for (int x = 124; x <= 130; ++x)
        EXPECT_EQ(ink_at(meters, x, y), y == c.energy_row) << "energy " << x << "," << y;
    }
    // Rows 0 to 5 lie above the rows of the loop, so one pixel of each mark is tested here. In
    // these cases both marks share a row, so testing speed_row is enough.
    if (c.speed_row >= 0 && c.speed_row < 6) {
      EXPECT_TRUE(ink_at(meters, 106, c.speed_row));
      EXPECT_TRUE(ink_at(meters, 124, c.energy_row));
    }
  }
}

TEST_F(meters_fixture, WeatherPictures) {
  add();
  struct picture_case {
    std::uint16_t time;
    std::int32_t pressure;
    std::uint32_t icon;
  };
  for (picture_case c : {picture_case{720, 0, 0},
                         {720, 40000, 1},
                         {720, 100000, 2},
                         {0, 0, 3},
                         {0, 40000, 4},
                         {0, 100000, 5},
                         {11 * 32, 0, 6}}) {
    made->ground.land.time = c.time;
    made->weather.values[weather_pressure_index(5, 5)] = c.pressure;
    draw();
    // The picture starts at byte column 27, so x runs from 216 to 247. Icons store ink as set bits
    // and the buffer as cleared ones, hence the complement; the cast drops the high bits that ~
    // gains from promotion to int.
    for (int row = 0; row < 32; ++row)
      for (int n = 0; n < 4; ++n)
        ASSERT_EQ(meters[(row + 8) * 32 + 27 + n],
                  static_cast<std::uint8_t>(~weather_icons.icons[c.icon][4 * row + n]))
            << c.icon << " row " << row;
  }
  // A clear night is mostly ink.
  made->ground.land.time = 0;
  made->weather.values[weather_pressure_index(5, 5)] = 0;
  draw();
  EXPECT_GT(ink_count(216, 247, 8, 39), 32 * 32 * 3 / 4);
}

TEST_F(meters_fixture, NoWeatherNoPicture) {
  add();
  made->w.weather = nullptr;
  draw();
  EXPECT_EQ(ink_count(216, 247, 8, 39), 0);
  // The other gauges must still appear, otherwise a draw that stopped early would pass the check
  // above.
  EXPECT_GT(ink_count(0, 200, 0, 49), 0);
}

TEST(WeatherIcons, DayPicturesAreLightAndNightPicturesDark) {
  for (std::uint32_t i = 0; i < weather_icon_count; ++i) {
    int ink = 0;
    for (std::uint8_t byte : weather_icons.icons[i])
      for (int bit = 0; bit < 8; ++bit) ink += (byte >> bit) & 1;
    EXPECT_GT(ink, 60) << i;
    if (i < 3) {
      EXPECT_LT(ink, 512) << i;
    }
    if (i >= 3 && i <= 5) {
      EXPECT_GT(ink, 700) << i;
    }
  }
}

TEST(BrainRateText, Digits) {
  struct rate_case {
    std::int32_t rate;
    const char* text;
  };
  // The rate is in tenths, right-aligned in 8 characters: 123 becomes 12.3 after four spaces, and
  // 1000000 just fills the field.
  for (rate_case c : {rate_case{0, "     0.0 BCPS      "},
                      {5, "     0.5 BCPS      "},
                      {123, "    12.3 BCPS      "},
                      {4567, "   456.7 BCPS      "},
                      {1000000, "100000.0 BCPS      "},
                      {999999, " 99999.9 BCPS      "}}) {
    char text[20];
    brain_rate_text(c.rate, text);
    EXPECT_STREQ(text, c.text) << c.rate;
  }
}

struct brain_fixture : ::testing::Test {
  std::vector<std::uint8_t> grid = std::vector<std::uint8_t>(65536, 0);
  pen_record record;
  std::size_t rate_points = 0;

  void set(int x, int y, int z, std::uint8_t current, std::uint8_t previous) {
    grid[x + 32 * y + 1024 * z] = current;
    grid[32768 + x + 32 * y + 1024 * z] = previous;
  }
  // The cloud's points, after those of the rate line.
  std::vector<pen_point> cloud(std::int32_t tilt, std::int32_t spin, std::int32_t rate = 0) {
    pen_record line;
    char text[20];
    brain_rate_text(rate, text);
    text_render(text, 8, 12, line.pen());
    // The record lives as long as the fixture, so the points of an earlier call must go before the
    // start is compared.
    record.points.clear();
    brain_draw(grid.data(), tilt, spin, rate, record.pen());
    EXPECT_GE(record.points.size(), line.points.size());
    EXPECT_TRUE(std::equal(line.points.begin(), line.points.end(), record.points.begin()));
    return std::vector<pen_point>(record.points.begin() + line.points.size(), record.points.end());
  }
};

TEST_F(brain_fixture, OnlyTopBitChangesAreDrawn) {
  EXPECT_TRUE(cloud(118, 0).empty());
  for (int i = 0; i < 32768; ++i) grid[i] = grid[32768 + i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_TRUE(cloud(118, 40).empty());  // equal halves
  set(16, 16, 16, 95, 64);
  EXPECT_TRUE(cloud(0, 0).empty());
  set(16, 16, 16, 96, 95);
  // 64 and 95 share their top three bits (both give 2 when divided by 32), while 95 and 96 do not
  // (2 and 3). So a change of 31 draws nothing and a change of 1 draws a point.
  EXPECT_EQ(cloud(0, 0), (std::vector<pen_point>{{128, 128}}));
}

TEST_F(brain_fixture, ProjectionAtNoTiltAndNoSpin) {
  set(17, 16, 16, 255, 0);  // nearer (depth 1152): a cross
  set(16, 17, 16, 255, 0);  // one row down the cube
  set(16, 16, 17, 255, 0);  // one step along the cube's z
  // The points come in grid order, x fastest and z slowest. One step in the cube's y moves the
  // point by 4 in y, one step in z by 4 in x, and a step in x changes only the depth.
  EXPECT_EQ(
      cloud(0, 0),
      (std::vector<pen_point>{
          {128, 128}, {127, 128}, {129, 128}, {128, 127}, {128, 129}, {128, 132}, {132, 128}}));
}

TEST_F(brain_fixture, TheWholeCloudStaysInsideTheView) {
  // Every cell changed: the cloud is the whole cube, and at every angle its corners and their
  // crosses stay within the buffer (they reach 2..253).
  for (int i = 0; i < 32768; ++i) grid[i] = 255;
  for (std::int32_t tilt = 0; tilt < 256; tilt += 5) {
    for (std::int32_t spin = 0; spin < 256; spin += 17) {
      const std::vector<pen_point> points = cloud(tilt, spin);
      ASSERT_GE(points.size(), 32768u);
      for (pen_point p : points) {
        ASSERT_GE(p.x, 0) << tilt << "," << spin;
        ASSERT_LE(p.x, 255) << tilt << "," << spin;
        ASSERT_GE(p.y, 0) << tilt << "," << spin;
        ASSERT_LE(p.y, 255) << tilt << "," << spin;
      }
    }
  }
}

}  // namespace
