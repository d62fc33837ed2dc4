/*
 * Checks that one tick moves the clock on by a minute and carries into date and century, and that
 * day differences are counted across the century wrap. The tick cases set a clock, tick once and
 * compare all three fields, while a separate test runs a full day of ticks.
 */
#include "land/world_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/error_report.h"

namespace {

// The clock before one tick, then the clock expected after it.
struct clock_case {
  std::uint16_t time, date, century;
  std::uint16_t next_time, next_date, next_century;
};

// Time runs from 0 to 1439 and date from 0 to 36399, and century wraps at 16 bits. A value past
// its range carries like the last valid one, so time 5000 becomes 0 and date 10 becomes 11.
TEST(LandClockTick, AdvancesAndWraps) {
  diagnostics report = {};
  const clock_case cases[] = {
      {0, 0, 0, 1, 0, 0},
      {1438, 5, 9, 1439, 5, 9},
      {1439, 5, 9, 0, 6, 9},
      {1439, 36398, 9, 0, 36399, 9},
      {1439, 36399, 9, 0, 0, 10},
      {1439, 36399, 65535, 0, 0, 0},
      {700, 36399, 65535, 701, 36399, 65535},
      // a clock read from a file past its range comes back into it on the next tick
      {5000, 10, 1, 0, 11, 1},
      {10, 40000, 1, 11, 0, 2},
  };
  error_list_clear(report);
  for (const clock_case& c : cases) {
    landscape land = {};
    land.time = c.time;
    land.date = c.date;
    land.century = c.century;
    land.generator = {{3, 4}};
    land_clock_tick(report, &land);
    EXPECT_EQ(land.time, c.next_time) << c.time << " " << c.date << " " << c.century;
    EXPECT_EQ(land.date, c.next_date) << c.time << " " << c.date << " " << c.century;
    EXPECT_EQ(land.century, c.next_century) << c.time << " " << c.date << " " << c.century;
    EXPECT_EQ(land.generator.w[0], 3);
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST(LandClockTick, AWholeDayIsOneDate) {
  diagnostics report = {};
  landscape land = {};
  land.date = 17;
  for (std::uint32_t minute = 0; minute < minutes_per_day; ++minute) land_clock_tick(report, &land);
  EXPECT_EQ(land.time, 0);
  EXPECT_EQ(land.date, 18);
}

TEST(LandClockTick, MissingLandIsReported) {
  diagnostics report = {};
  error_list_clear(report);
  land_clock_tick(report, nullptr);
  // Stops the test unless exactly one error was stored, so slots[0] is read only when it was
  // filled.
  ASSERT_EQ(report.errors.error_count, 1);
  EXPECT_STREQ(report.errors.slots[0], "Land Unset");
}

// A negative difference gains one century of 36400 days: 5 - 36395 + 36400 = 10.
TEST(ClockDaysSince, CountsBackOverTheCenturyWrap) {
  EXPECT_EQ(clock_days_since(100, 100), 0);
  EXPECT_EQ(clock_days_since(100, 40), 60);
  EXPECT_EQ(clock_days_since(5, 36395), 10) << "born 5 days before the wrap, 5 after it";
  EXPECT_EQ(clock_days_since(0, 1), 36399);
}

}  // namespace
