/*
 * Checks parts of a being's cycle against worked tables: whether it is awake, how a move changes
 * its place and energy, and how a nudge shifts it. Tables that run in the fixture's world set
 * number_beings back to 0 for each case, so being_add fills slot 0 again and no being from the
 * case before takes part. Time of day and ground decide who is asleep, which the move tests rely
 * on for the energy they expect. beings_move also counts the living by sex and leaves the reduced
 * ratio in the world, while being_nudge works on a lone record.
 */
#include "beings/being_cycle.h"

#include <gtest/gtest.h>

#include "island_fixture.h"

namespace {

// The lowest two bits of the genome hold the sex: 3 is female, while 0, 1 and 2 are male.
constexpr std::uint16_t genome_female = 3;
constexpr std::uint16_t genome_male = 2;

// Location of the middle of map cell (column, row).
constexpr std::uint16_t cell_middle(std::uint32_t n) {
  // A cell is 64 units wide, so column 10 covers 640 to 703 and its middle is 672.
  return static_cast<std::uint16_t>(n * 64 + 32);
}

class BeingAwake : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    cell_set(10, 10, 150);  // one land cell in the sea
  }
};

// being_awake answers 2 by day, from minute 352 through 1183, and in water even at night. On land
// at night it answers 1 while energy is below 1280 or some speed is left, and otherwise 0, which
// means asleep.
TEST_F(BeingAwake, DayNightLandAndWater) {
  struct awake_case {
    std::uint16_t time;
    bool on_land;
    std::uint16_t energy;
    std::uint8_t speed;
    std::int32_t expected;
  };
  const awake_case cases[] = {
      {351, true, 2000, 0, 0},                              // the last night minute before dawn
      {352, true, 2000, 0, 2},                              // dawn
      {383, true, 2000, 0, 2},   {1183, true, 2000, 0, 2},  // the last dusk minute
      {1184, true, 2000, 0, 0},  {0, false, 2000, 0, 2},    // a swimmer never sleeps
      {1439, false, 4000, 0, 2}, {0, true, 1279, 0, 1},     // hungry keeps it awake
      {0, true, 1279, 7, 1},     {0, true, 1280, 0, 0},    {0, true, 1280, 1, 1},  // still moving
      {100, true, 3855, 39, 1},
  };
  for (const awake_case& c : cases) {
    sim.w.number_beings = 0;
    land->time = c.time;
    const std::uint16_t at = c.on_land ? cell_middle(10) : cell_middle(40);
    being& b = being_add(at, at);
    b.energy = c.energy;
    b.speed = c.speed;
    EXPECT_EQ(being_awake(sim.w, 0), c.expected)
        << "minute " << c.time << (c.on_land ? " land" : " water") << " energy " << c.energy
        << " speed " << int(c.speed);
  }
}

class BeingsMove : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    fill(150);
    land->time = 600;  // day: everyone awake
  }
};

// Facing counts 256 steps to the circle: 0 is east, 64 south, 128 west and 192 north. A full-speed
// step is a little over 63 units and rounds downward, giving +63 eastward but -64 westward. A step
// past an edge drops the excess: 30 - 64 is below zero, so x becomes 16383.
TEST_F(BeingsMove, FullSpeedCovers63UnitsAndOvershootLandsOnTheOppositeEdge) {
  struct move_case {
    std::uint16_t x, y;
    std::uint8_t facing;
    std::uint16_t expected_x, expected_y;
  };
  const move_case cases[] = {
      {1000, 1000, 0, 1063, 1000},
      {16383 - 3, 1000, 0, 0, 1000},  // 16443 is past the edge:
                                      // exactly 0, not 59
      {16320, 1000, 0, 16383, 1000},  // reaches the edge without passing it
      {100, 1000, 128, 36, 1000},     // westward the step floors to 64
      {30, 1000, 128, 16383, 1000},
      {1000, 16383 - 3, 64, 1000, 0},
      {1000, 10, 192, 1000, 16383},
      {1000, 1000, 32, 1045, 1045},  // south-east: 19007 >> 5 is 593, 39 * 593 >> 9 is 45
  };
  for (const move_case& c : cases) {
    sim.w.number_beings = 0;
    being& b = being_add(c.x, c.y, c.facing);
    b.speed = 39;
    beings_move(sim.w);
    EXPECT_EQ(b.location_x, c.expected_x) << c.x << ", " << c.y << " facing " << int(c.facing);
    EXPECT_EQ(b.location_y, c.expected_y) << c.x << ", " << c.y << " facing " << int(c.facing);
  }
}

// Standing costs 1 on land and 2 in water, and full speed on the flat adds 30 to either. Against
// the flat 31, a rise of 10 costs 11 more and a fall of 10 saves 9.
TEST_F(BeingsMove, EnergyPaidForTheSlopeAtTheArrivalCell) {
  struct slope_case {
    const char* name;
    std::uint8_t arrival, east_of_arrival;
    bool water;
    std::uint8_t speed;
    std::uint16_t paid;
  };
  const slope_case cases[] = {
      {"flat land, standing", 150, 150, false, 0, 1},
      {"flat water, standing", 50, 50, true, 0, 2},
      {"flat land, full speed", 150, 150, false, 39, 31},
      {"flat water, full speed", 50, 50, true, 39, 32},
      {"uphill by 10", 150, 160, false, 39, 42},
      {"downhill by 10", 160, 150, false, 39, 22},
  };
  for (const slope_case& c : cases) {
    fill(c.water ? 50 : 150);
    // Start in column 9; a full-speed step east arrives in column 10.
    cell_set(10, 10, c.arrival);
    cell_set(11, 10, c.east_of_arrival);
    // Keeps the ground level toward the south, leaving the eastward slope alone to set the price.
    // It matters for the downhill case, where the arrival cell is 160 but the fill is 150.
    cell_set(10, 11, c.arrival);
    sim.w.number_beings = 0;
    // 620 lies in column 9, and 620 + 63 is 683, which is in column 10. A standing being does not
    // travel, so it has to begin in the cell whose slope is tested.
    const std::uint16_t start_x = c.speed == 0 ? cell_middle(10) : 620;
    being& b = being_add(start_x, cell_middle(10), 0);
    b.speed = c.speed;
    beings_move(sim.w);
    EXPECT_EQ(b.location_x >> 6, 10) << c.name;
    EXPECT_EQ(b.energy, 3000 - c.paid) << c.name;
  }
}

TEST_F(BeingsMove, SleepingBeingStaysPutAndLosesOne) {
  land->time = 100;
  being& b = being_add(1000, 1000, 0);
  b.speed = 0;
  beings_move(sim.w);
  EXPECT_EQ(b.location_x, 1000);
  EXPECT_EQ(b.energy, 2999);
}

// A year has 364 days, so 10920 days are exactly 30 years and 11284 are 31. The blow costs 2560
// energy and can fall only at minute 0. A draw of 1 spares a being of 30 but strikes one of 31, so
// the risk grows with age.
TEST_F(BeingsMove, OldAgeStrikesOnceADayFromThirtyYears) {
  struct age_case {
    const char* name;
    std::uint16_t time, date, date_of_birth;
    random_seed seed;  // (1, 0) draws 0, (5, 1) draws 1
    bool struck, draws;
  };
  const age_case cases[] = {
      {"29 years, draw 0", 0, 10919, 0, {{1, 0}}, false, false},
      {"30 years, draw 0", 0, 10920, 0, {{1, 0}}, true, true},
      {"30 years, draw 1", 0, 10920, 0, {{5, 1}}, false, true},
      {"31 years, draw 1", 0, 11284, 0, {{5, 1}}, true, true},
      {"30 years, not the first minute", 1, 10920, 0, {{1, 0}}, false, false},
      {"30 years across the century wrap", 0, 100, 25580, {{1, 0}}, true, true},
      // 100 - 25581 + 36400 is 10919 days, a day short of 30 years; adding the century to
      // the truncated years instead (-70 + 100) would make it 30 and strike.
      {"29 years across the century wrap", 0, 100, 25581, {{1, 0}}, false, false},
  };
  for (const age_case& c : cases) {
    sim.w.number_beings = 0;
    land->time = c.time;
    land->date = c.date;
    being& b = being_add(cell_middle(10), cell_middle(10));  // asleep at night: pays 1
    b.date_of_birth = c.date_of_birth;
    b.seed = c.seed;
    beings_move(sim.w);
    EXPECT_EQ(b.energy, c.struck ? 3000 - 1 - 2560 : 3000 - 1) << c.name;
    // A draw moves the second seed word into the first, so both seeds used here visibly change. An
    // unchanged seed therefore proves that no draw was made, which matters because an extra one
    // would shift all later random results of that being.
    const bool seed_moved = b.seed.w[0] != c.seed.w[0] || b.seed.w[1] != c.seed.w[1];
    EXPECT_EQ(seed_moved, c.draws) << c.name;
  }
}

TEST_F(BeingsMove, EnergyStopsAtZeroAndTheDeadAreNotCounted) {
  land->time = 0;
  land->date = 10920;
  being& old = being_add(cell_middle(10), cell_middle(10), 0, genome_female);
  // Less than the 2560 that old age takes: the result has to stop at 0, since 100 - 1 - 2560 would
  // wrap to 63075 in 16 bits.
  old.energy = 100;
  old.seed = random_seed{{1, 0}};
  // Born on day 10000, this one is 920 days old and out of reach of old age, so it remains as the
  // single male counted.
  being_add(cell_middle(12), cell_middle(10), 0, genome_male).date_of_birth = 10000;
  beings_move(sim.w);
  EXPECT_EQ(old.energy, 0);
  EXPECT_EQ(sim.w.ratio_female, 0u);
  EXPECT_EQ(sim.w.ratio_male, 1u);
}

// Both counts are divided by the smaller one and the fractions dropped: 7 to 3 becomes 2 to 1, and
// 5 to 3 becomes 1 to 1. If one sex is missing the other is given as 1, and an empty world counts
// as 1 to 1.
TEST_F(BeingsMove, SexRatioIsReducedToWholeTerms) {
  struct ratio_case {
    std::uint32_t females, males, dying_females, dying_males;
    std::uint32_t ratio_female, ratio_male;
  };
  const ratio_case cases[] = {
      {6, 2, 0, 0, 3, 1}, {2, 7, 0, 0, 1, 3}, {0, 4, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1},
      {4, 0, 0, 0, 1, 0}, {5, 3, 0, 0, 1, 1}, {7, 3, 0, 0, 2, 1}, {3, 3, 0, 0, 1, 1},
      {2, 1, 0, 3, 2, 1}, {1, 1, 4, 0, 1, 1},
  };
  fill(0);  // all at sea at night: awake, paying 2 each
  land->time = 100;
  for (const ratio_case& c : cases) {
    sim.w.number_beings = 0;
    auto add = [&](std::uint32_t count, std::uint16_t genome, std::uint16_t energy) {
      for (std::uint32_t n = 0; n < count; ++n)
        being_add(static_cast<std::uint16_t>(100 * sim.w.number_beings), 500, 0, genome).energy =
            energy;
    };
    add(c.females, genome_female, 3000);
    add(c.males, genome_male, 3000);
    // The 2 units paid at sea bring these beings to 0 within the same call, so they must already
    // be left out of its ratio.
    add(c.dying_females, genome_female, 2);
    add(c.dying_males, genome_male, 1);
    beings_move(sim.w);
    EXPECT_EQ(sim.w.ratio_female, c.ratio_female) << c.females << " to " << c.males;
    EXPECT_EQ(sim.w.ratio_male, c.ratio_male) << c.females << " to " << c.males;
  }
}

TEST_F(BeingsMove, AnyGeneZeroButThreeCountsAsMale) {
  fill(0);
  land->time = 100;
  // The last three values set all the higher bits, which shows that only the lowest two decide the
  // sex.
  for (std::uint16_t genome : {0, 1, 2, 0xFFFC, 0xFFFD, 0xFFFE}) being_add(500, 500, 0, genome);
  being_add(500, 500, 0, 0xFFFF);
  beings_move(sim.w);
  EXPECT_EQ(sim.w.ratio_female, 1u);
  EXPECT_EQ(sim.w.ratio_male, 6u);
}

class BeingNudge : public ::testing::Test {};

// Mode 0 subtracts the amount from the facing, modulo 256: 5 - 10 gives 251. Mode 1 moves like a
// step at that speed, backward if negative. Mode 2 reads the amount as a direction, and from 2
// upward each further unit lies 200 more to the west: +100, -100, -300. Other modes change
// nothing.
TEST_F(BeingNudge, TurnsMovesAlongTheFacingAndStepsAlongTheAxes) {
  struct nudge_case {
    const char* name;
    std::int32_t amount, mode;
    std::uint16_t x, y;
    std::uint8_t facing;
    std::uint16_t expected_x, expected_y;
    std::uint8_t expected_facing;
  };
  const nudge_case cases[] = {
      {"turn by 10", 10, 0, 1000, 1000, 5, 1000, 1000, 251},
      {"turn by -3", -3, 0, 1000, 1000, 254, 1000, 1000, 1},
      {"forward 39 east", 39, 1, 1000, 1000, 0, 1063, 1000, 0},
      {"back 39 from east", -39, 1, 1000, 1000, 0, 936, 1000, 0},
      {"back past the west edge", -39, 1, 10, 1000, 0, 16383, 1000, 0},
      {"forward past the south edge", 39, 1, 1000, 16380, 64, 1000, 0, 64},
      {"south", 0, 2, 1000, 1000, 7, 1000, 1100, 7},
      {"north", 1, 2, 1000, 1000, 7, 1000, 900, 7},
      {"east", 2, 2, 1000, 1000, 7, 1100, 1000, 7},
      {"west", 3, 2, 1000, 1000, 7, 900, 1000, 7},
      {"north from 50", 1, 2, 1000, 50, 7, 1000, 16383, 7},
      {"south from 16300", 0, 2, 1000, 16300, 7, 1000, 0, 7},
      {"east from 16300", 2, 2, 16300, 1000, 7, 0, 1000, 7},
      {"west from 99", 3, 2, 99, 1000, 7, 16383, 1000, 7},
      {"amount 4 steps 300 west", 4, 2, 1000, 1000, 7, 700, 1000, 7},
      {"unknown mode", 5, 3, 1000, 1000, 7, 1000, 1000, 7},
  };
  for (const nudge_case& c : cases) {
    being b = {};
    b.location_x = c.x;
    b.location_y = c.y;
    b.facing = c.facing;
    // Values other than zero, so that a nudge which cleared or rewrote speed, energy or state
    // would show up below.
    b.speed = 12;
    b.energy = 2222;
    b.state = state_awake | state_moving;
    being_nudge(b, c.amount, static_cast<nudge_kind>(c.mode));
    EXPECT_EQ(b.location_x, c.expected_x) << c.name;
    EXPECT_EQ(b.location_y, c.expected_y) << c.name;
    EXPECT_EQ(b.facing, c.expected_facing) << c.name;
    EXPECT_EQ(b.speed, 12) << c.name;
    EXPECT_EQ(b.energy, 2222) << c.name;
    EXPECT_EQ(b.state, state_awake | state_moving) << c.name;
  }
}

// Products with such amounts do not fit in 32 bits, so no exact place is expected, only
// coordinates still within the map. They are unsigned, which makes the upper bound a sufficient
// check.
TEST_F(BeingNudge, HugeAmountsWrapWithoutFault) {
  being b = {};
  b.location_x = 1000;
  b.location_y = 1000;
  being_nudge(b, INT32_MIN, nudge_kind::advance);
  being_nudge(b, INT32_MAX, nudge_kind::axis);
  being_nudge(b, INT32_MIN, nudge_kind::axis);
  being_nudge(b, INT32_MIN, nudge_kind::turn);
  EXPECT_LE(b.location_x, 16383);
  EXPECT_LE(b.location_y, 16383);
}

}  // namespace
