#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "display/terrain_view.h"

namespace {

struct terrain_fixture : ::testing::Test {
  std::vector<std::uint8_t> heights = std::vector<std::uint8_t>(65536, 0);
  std::vector<std::uint8_t> map = std::vector<std::uint8_t>(65536, 0);
  std::vector<std::uint8_t> terrain = std::vector<std::uint8_t>(65536, 1);

  void fill(std::uint8_t height) {
    std::fill(heights.begin(), heights.end(), height);
    map = heights;  // as the composition copies it before marking beings
  }
  void mark(int x, int y, std::uint8_t colour) { map[(x & 255) + 256 * (y & 255)] = colour; }
  void draw(std::uint8_t facing, int bx, int by) {
    terrain_draw(terrain.data(), heights.data(), map.data(), facing, bx, by);
  }
  // Rows of column x that hold `index`.
  std::set<int> rows_of(int x, std::uint8_t index) const {
    std::set<int> rows;
    for (int y = 0; y < 256; ++y)
      if (terrain[x + 256 * y] == index) rows.insert(y);
    return rows;
  }
  std::set<int> columns_of(std::uint8_t index) const {
    std::set<int> columns;
    for (int i = 0; i < 65536; ++i)
      if (terrain[i] == index) columns.insert(i % 256);
    return columns;
  }
};

std::set<int> range(int first, int last) {
  std::set<int> s;
  for (int i = first; i <= last; ++i) s.insert(i);
  return s;
}

TEST_F(terrain_fixture, FlatWorldsFillEveryPixelWithTheirHeight) {
  for (std::uint8_t height : {100, 150}) {
    fill(height);
    std::fill(terrain.begin(), terrain.end(), 1);
    for (std::uint8_t facing : {0, 37, 200}) {
      draw(facing, 40, 200);
      EXPECT_EQ(std::count(terrain.begin(), terrain.end(), height), 65536)
          << static_cast<int>(height) << " facing " << static_cast<int>(facing);
    }
  }
}

TEST_F(terrain_fixture, TheEyeStandsAtLeastAtSeaLevel) {
  // The viewer's cell shows in the middle of the screen only when the eye is at its height;
  // on a sea floor of 90 the eye is raised to 128, so the cell shows 38 rows lower.
  fill(90);
  mark(30, 30, 255);
  draw(0, 30, 30);
  // Steps 228..235 cross the cells west of and at the viewer, one row each, h0 = 128.
  EXPECT_EQ(rows_of(128, 255), range(163, 170));
  fill(150);
  mark(30, 30, 255);
  draw(0, 30, 30);
  EXPECT_EQ(rows_of(128, 255), range(125, 132));
}

TEST_F(terrain_fixture, TheLastMarkedCornerWins) {
  fill(150);
  mark(31, 30, 253);  // east of the viewer
  mark(31, 31, 254);  // south-east of the viewer
  draw(0, 30, 30);
  // In the viewer's own cell (steps 232..235) the south-east corner wins; in the cell east
  // (steps 236..239) the cell's own mark is kept.
  EXPECT_EQ(rows_of(128, 254), range(125, 128));
  EXPECT_EQ(rows_of(128, 253), range(121, 124));
  EXPECT_EQ(terrain[128 + 256 * 129], 150);
}

TEST_F(terrain_fixture, FacingsTurnTheView) {
  struct facing_case {
    std::uint8_t facing;
    int mark_dx, mark_dy;
    bool right_side;  // the mark shows only in columns right of the centre
  };
  // Facing 0 looks east with the south on the right; facing 64 looks south with the west on
  // the right.
  for (facing_case c :
       {facing_case{0, 20, 8, true}, {0, 20, -8, false}, {64, -8, 20, true}, {64, 8, 20, false}}) {
    fill(150);
    mark(100 + c.mark_dx, 100 + c.mark_dy, 255);
    draw(c.facing, 100, 100);
    const std::set<int> columns = columns_of(255);
    ASSERT_FALSE(columns.empty()) << static_cast<int>(c.facing);
    for (int column : columns)
      EXPECT_EQ(column > 128, c.right_side) << static_cast<int>(c.facing) << " " << column;
    // Eight cells to the side, eight columns a cell.
    EXPECT_TRUE(columns.count(c.right_side ? 192 : 64)) << static_cast<int>(c.facing);
  }
}

TEST_F(terrain_fixture, HillsStillCoverTheWholeScreen) {
  // Sharp random relief: no column is left unfinished, and every pixel is a height that
  // occurs on the map.
  std::uint32_t state = 12345;
  for (std::uint8_t& h : heights) {
    state = state * 1103515245u + 12345u;
    h = static_cast<std::uint8_t>(130 + ((state >> 16) % 120));
  }
  map = heights;
  for (std::uint8_t facing : {0, 90, 181}) {
    std::fill(terrain.begin(), terrain.end(), 1);
    draw(facing, 17, 250);
    EXPECT_EQ(std::count(terrain.begin(), terrain.end(), 1), 0) << static_cast<int>(facing);
    EXPECT_EQ(*std::min_element(terrain.begin(), terrain.end()) >= 130, true);
  }
}

}  // namespace
