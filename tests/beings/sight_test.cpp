#include "beings/sight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/fixed_math.h"
#include "island_fixture.h"

namespace {

using point = std::pair<std::int32_t, std::int32_t>;

// Records every point it is asked about; stops at point number stop_at (1-based), 0 never.
struct point_log {
  std::vector<point> points;
  std::size_t stop_at = 0;
};

std::int32_t point_log_test(std::int32_t x, std::int32_t y, void* context) {
  point_log& log = *static_cast<point_log*>(context);
  log.points.emplace_back(x, y);
  return log.points.size() == log.stop_at ? 1 : 0;
}

TEST(LineTrace, TestsTheStartThenEveryPointOfTheMajorAxis) {
  struct trace_case {
    std::int32_t dx, dy;
    std::vector<point> expected;
  };
  const trace_case cases[] = {
      {5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 0, {{0, 0}}},
      {-3, 0, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}},
      {0, -2, {{0, 0}, {0, -1}, {0, -2}}},
      {3, -3, {{0, 0}, {1, -1}, {2, -2}, {3, -3}}},  // a diagonal: x leads on the tie
      {-4, 1, {{0, 0}, {-1, 0}, {-2, 1}, {-3, 1}, {-4, 1}}},
  };
  for (const trace_case& c : cases) {
    point_log log;
    EXPECT_EQ(line_trace(0, 0, c.dx, c.dy, line_walker{point_log_test, &log}), 0);
    EXPECT_EQ(log.points, c.expected) << "offset (" << c.dx << ", " << c.dy << ")";
  }
}

TEST(LineTrace, StartsFromTheGivenPoint) {
  point_log log;
  EXPECT_EQ(line_trace(10, -7, 2, 1, line_walker{point_log_test, &log}), 0);
  EXPECT_EQ(log.points, (std::vector<point>{{10, -7}, {11, -6}, {12, -6}}));
}

TEST(LineTrace, StopsAtTheFirstPointTheTestRefuses) {
  point_log second;
  second.stop_at = 2;
  EXPECT_EQ(line_trace(0, 0, -3, 0, line_walker{point_log_test, &second}), 1);
  EXPECT_EQ(second.points, (std::vector<point>{{0, 0}, {-1, 0}}));

  point_log start;
  start.stop_at = 1;
  EXPECT_EQ(line_trace(0, 0, 0, 0, line_walker{point_log_test, &start}), 1);
  EXPECT_EQ(start.points.size(), 1u);

  point_log last;
  last.stop_at = 6;
  EXPECT_EQ(line_trace(0, 0, 2, 5, line_walker{point_log_test, &last}), 1);
  EXPECT_EQ(last.points.back(), (point{2, 5}));
}

class LineOfSight : public island_fixture {};

TEST_F(LineOfSight, OwnLocationAndOwnCellAheadAreSeen) {
  fill(200);
  being_add(1000, 1000, 0);
  EXPECT_EQ(line_of_sight(sim.w, 0, 1000, 1000), 1);
  EXPECT_EQ(line_of_sight(sim.w, 0, 1010, 1020), 1);  // same cell offset, ahead
}

TEST_F(LineOfSight, NothingBehindIsSeenWhateverTheGround) {
  struct behind_case {
    std::uint8_t facing;
    std::int32_t tx, ty;
  };
  const behind_case cases[] = {
      {0, 400, 1000},     // facing east, target west
      {64, 1000, 400},    // facing south, target north
      {128, 1600, 1000},  // facing west, target east
      {192, 1000, 1600},  // facing north, target south
      {0, 990, 1000},     // 10 units west: the offset floors to a whole cell behind
      {0, 100, 1000},     // far west
  };
  for (std::uint8_t ground : {0, 200}) {
    fill(ground);
    for (const behind_case& c : cases) {
      sim.w.number_beings = 0;
      being_add(1000, 1000, c.facing);
      EXPECT_EQ(line_of_sight(sim.w, 0, c.tx, c.ty), 0)
          << "facing " << int(c.facing) << " target (" << c.tx << ", " << c.ty << ") ground "
          << int(ground);
    }
  }
}

TEST_F(LineOfSight, TargetSquareToTheSideIsAhead) {
  fill(0);
  being_add(1000, 1000, 0);
  EXPECT_EQ(line_of_sight(sim.w, 0, 1000, 3000), 1);
  EXPECT_EQ(line_of_sight(sim.w, 0, 1000, 200), 1);
}

TEST_F(LineOfSight, OverOpenSeaEveryTargetAheadIsSeen) {
  fill(0);  // all sea: the line runs at 131 over a floor of 128
  being_add(8000, 8000, 0);
  const std::int32_t targets[][2] = {{8100, 8000}, {16383, 8000}, {16383, 16383},
                                     {16383, 0},   {8000, 16383}, {12000, 500}};
  for (const auto& t : targets)
    EXPECT_EQ(line_of_sight(sim.w, 0, t[0], t[1]), 1) << t[0] << ", " << t[1];
}

TEST_F(LineOfSight, TargetAcrossTheSeamIsSeenTheLongWay) {
  fill(0);
  being_add(16300, 8000, 0);  // facing east, one cell short of the seam
  // 100 units east across the seam is location 16, which lies far to the west.
  EXPECT_EQ(line_of_sight(sim.w, 0, 16, 8000), 0);
}

TEST_F(LineOfSight, LooksAlongTheSamePointsAsTheLineWalkInEveryDirection) {
  // On flat ground at 140 the eye line runs at 143: a cell raised above it blocks the look
  // exactly when the cell is one of line_trace's points from the being's cell to the target's.
  const point directions[] = {{7, 3}, {3, 7},  {-7, 3}, {-3, -7}, {7, -3},
                              {5, 5}, {-6, 0}, {0, 6},  {-2, 9},  {9, -1}};
  for (const point& d : directions) {
    fill(140);
    std::uint8_t facing = 0;  // the first facing with the target clearly ahead
    while ((heading_x(facing) >> 9) * d.first + (heading_y(facing) >> 9) * d.second <= 0) {
      ++facing;
    }
    being_add(100 * 64 + 32, 100 * 64 + 32, facing);
    const std::int32_t tx = (100 + d.first) * 64 + 32;
    const std::int32_t ty = (100 + d.second) * 64 + 32;
    ASSERT_EQ(line_of_sight(sim.w, 0, tx, ty), 1) << d.first << "," << d.second;
    point_log path;
    line_trace(100, 100, d.first, d.second, line_walker{point_log_test, &path});
    for (std::int32_t cx = 100 - 10; cx <= 100 + 10; ++cx) {
      for (std::int32_t cy = 100 - 10; cy <= 100 + 10; ++cy) {
        const point cell{cx, cy};
        // The being's own cell and the target's set the eye line's ends, not a block.
        if (cell == path.points.front() || cell == path.points.back()) continue;
        const bool on_path =
            std::find(path.points.begin(), path.points.end(), cell) != path.points.end();
        cell_set(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), 144);
        EXPECT_EQ(line_of_sight(sim.w, 0, tx, ty), on_path ? 0 : 1)
            << "toward " << d.first << "," << d.second << " raised " << cx << "," << cy;
        cell_set(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), 140);
      }
    }
    sim.w.number_beings = 0;
  }
}

// Two valleys at 140 with a ridge between them across column 12: eye and target at 143.
class LineOfSightRidge : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    fill(140);
    being_add(10 * 64 + 32, 20 * 64 + 32, 0);
  }
  void ridge_set(std::uint8_t height) {
    for (std::uint32_t row = 0; row < 256; ++row) cell_set(12, row, height);
  }
  std::int32_t target_seen() { return line_of_sight(sim.w, 0, 15 * 64 + 32, 20 * 64 + 32); }
};

TEST_F(LineOfSightRidge, RidgeAboveTheLineBlocksAndLoweredItDoesNot) {
  ridge_set(200);
  EXPECT_EQ(target_seen(), 0);
  ridge_set(144);  // one above the line
  EXPECT_EQ(target_seen(), 0);
  ridge_set(143);  // level with the line: the ground must rise above it to block
  EXPECT_EQ(target_seen(), 1);
  ridge_set(100);
  EXPECT_EQ(target_seen(), 1);
}

TEST_F(LineOfSightRidge, RidgeBehindTheTargetDoesNotBlock) {
  for (std::uint32_t row = 0; row < 256; ++row) cell_set(17, row, 250);
  EXPECT_EQ(target_seen(), 1);
}

TEST_F(LineOfSightRidge, LineClimbsToAHighTarget) {
  // Target on a peak at 240: the line rises from 143 to 243 and clears a ridge at 180 two
  // cells short of the peak (line there at 203), but not one at 210.
  cell_set(15, 20, 240);
  cell_set(13, 20, 180);
  EXPECT_EQ(target_seen(), 1);
  cell_set(13, 20, 210);
  EXPECT_EQ(target_seen(), 0);
}

TEST_F(LineOfSight, OffsetFlooredPastTheWestEdgeReadsColumn255) {
  // The being stands at location x 65 (column 1) facing west; the target at x 0 is 65 units
  // away, which floors to two cells, so the walk ends on column -1, the map's column 255.
  fill(140);
  being_add(65, 5 * 64 + 10, 128);
  cell_set(0, 5, 160);  // a bump the flat line from 143 would not clear
  EXPECT_EQ(line_of_sight(sim.w, 0, 0, 5 * 64 + 10), 0);
  // A high target cell at column 255 of the same row lifts the line over the bump; the
  // neighbouring rows' column 255 stays low, so only the right cell can do it.
  cell_set(255, 5, 250);
  EXPECT_EQ(line_of_sight(sim.w, 0, 0, 5 * 64 + 10), 1);
}

TEST_F(LineOfSight, OffsetFlooredPastTheNorthEdgeReadsRow255) {
  fill(140);
  being_add(7 * 64 + 10, 65, 192);  // row 1, facing north
  cell_set(7, 0, 160);
  EXPECT_EQ(line_of_sight(sim.w, 0, 7 * 64 + 10, 0), 0);
  cell_set(7, 255, 250);
  EXPECT_EQ(line_of_sight(sim.w, 0, 7 * 64 + 10, 0), 1);
}

TEST_F(LineOfSight, TargetIsTakenAsSixteenBits) {
  fill(0);
  being_add(1000, 1000, 0);
  // 65536 + 900 is 900, just west of the being: behind.
  EXPECT_EQ(line_of_sight(sim.w, 0, 65536 + 900, 1000), 0);
  EXPECT_EQ(line_of_sight(sim.w, 0, 65536 + 1100, 1000), 1);
}

TEST_F(LineOfSight, ChangesNothing) {
  fill(150);
  cell_set(12, 20, 220);
  being& b = being_add(10 * 64, 20 * 64, 3);
  const being before = b;
  line_of_sight(sim.w, 0, 15 * 64, 20 * 64);
  EXPECT_EQ(std::memcmp(&before, &b, sizeof(being)), 0);
  EXPECT_EQ(heights[12 + 256 * 20], 220);
}

}  // namespace
