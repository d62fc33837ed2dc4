#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "beings/being_birth.h"
#include "beings/being_cycle.h"
#include "core/fixed_math.h"
#include "island_fixture.h"

namespace {

constexpr std::uint16_t genome_female = 3;
constexpr std::uint16_t genome_male = 2;
constexpr random_seed no_random_turn = {{1, 0}};  // draws 0: (0 & 7) - 4 is -4, no turn

// Flat land at 150 by day; the steered being stands in the middle of the island.
class BeingSteer : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    fill(150);
    land->time = 600;
    land->date = 1000;
  }
  being& steered_add(std::uint16_t x, std::uint16_t y, std::uint8_t facing, std::uint16_t genome) {
    being& b = being_add(x, y, facing, genome);
    b.seed = no_random_turn;
    b.energy = 3900;  // sated: a still being on land below 3840 would eat
    return b;
  }
};

TEST_F(BeingSteer, HungryStillBeingEatsUntilNearlyFull) {
  struct meal_case {
    std::uint16_t energy;
    std::uint8_t speed;
    std::uint16_t expected_energy;
    std::uint8_t expected_state;
  };
  const meal_case cases[] = {
      {1000, 0, 1240, state_awake | state_hungry | state_eating},
      {3839, 0, 4079, state_awake | state_hungry | state_eating},
      {3840, 0, 3840, state_awake},
      {1279, 5, 1279, state_awake | state_hungry | state_moving},  // moving: no meal
      {1280, 5, 1280, state_awake | state_moving},
  };
  for (const meal_case& c : cases) {
    sim.w.number_beings = 0;
    being& b = steered_add(5000, 5000, 0, genome_male);
    b.energy = c.energy;
    b.speed = c.speed;
    being_steer(sim.w, 0);
    EXPECT_EQ(b.energy, c.expected_energy) << c.energy << " at speed " << int(c.speed);
    EXPECT_EQ(b.state, c.expected_state) << c.energy << " at speed " << int(c.speed);
  }
}

TEST_F(BeingSteer, StillBeingOnFlatLandLosesOneAndGainsAMeal) {
  being& b = steered_add(5000, 5000, 0, genome_male);
  b.energy = 2000;
  beings_move(sim.w);
  EXPECT_EQ(b.energy, 1999);
  being_steer(sim.w, 0);
  EXPECT_EQ(b.energy, 2239);
}

TEST_F(BeingSteer, SpeedApproachesTheTargetFromTheSlopeAhead) {
  struct speed_case {
    const char* name;
    std::uint16_t time;
    std::uint8_t east_height;  // of the cell east of the being's; its own is 150
    std::uint16_t energy;
    std::uint8_t speed, expected_speed;
  };
  const speed_case cases[] = {
      {"flat: target 17, up by one", 600, 150, 3900, 0, 1},
      {"flat: at the target", 600, 150, 3900, 17, 17},
      {"flat: down by three", 600, 150, 3900, 39, 36},
      {"flat: down by at most three", 600, 150, 3900, 19, 17},
      {"steep climb: target 0", 600, 250, 3900, 10, 7},
      {"steep descent: target 39", 600, 50, 3900, 38, 39},
      {"steep descent: never past 39", 600, 50, 3900, 39, 39},
      {"night: stops", 100, 150, 3900, 10, 7},
      {"still and below 3840: eats first", 600, 150, 3000, 0, 0},
      {"hungry by day: stops", 600, 150, 1000, 2, 0},
  };
  for (const speed_case& c : cases) {
    sim.w.number_beings = 0;
    land->time = c.time;
    cell_set(78, 78, c.east_height);
    being& b = steered_add(77 * 64 + 32, 78 * 64 + 32, 0, genome_male);
    b.energy = c.energy;
    b.speed = c.speed;
    being_steer(sim.w, 0);
    EXPECT_EQ(b.speed, c.expected_speed) << c.name;
  }
}

TEST_F(BeingSteer, RandomTurnOfUpToThreeNoneOneTimeInFour) {
  struct turn_case {
    std::uint16_t draw;
    std::uint8_t facing, expected;
  };
  const turn_case cases[] = {
      {0, 100, 100}, {8, 100, 100}, {1, 100, 97}, {4, 100, 100},
      {7, 100, 103}, {5, 255, 0},   {3, 0, 255},
  };
  for (const turn_case& c : cases) {
    sim.w.number_beings = 0;
    being& b = steered_add(5000, 5000, c.facing, genome_male);
    b.seed = random_seed{{1, c.draw}};  // the next draw returns the second word
    being_steer(sim.w, 0);
    EXPECT_EQ(b.facing, c.expected) << "draw " << c.draw;
    EXPECT_EQ(b.seed.w[0], c.draw);
  }
}

TEST_F(BeingSteer, TurnsTowardTheNearestVisiblePartner) {
  struct partner_case {
    const char* name;
    std::uint16_t first_x, first_y;    // slot 1
    std::uint16_t second_x, second_y;  // slot 2
    std::uint8_t expected_facing;      // 7 toward the south one, 0 toward the east one
  };
  const partner_case cases[] = {
      {"equal distance: the south one is in the lower slot", 5000, 5640, 5640, 5000, 7},
      {"equal distance: the east one is in the lower slot", 5640, 5000, 5000, 5640, 0},
      {"the nearer one wins from a later slot", 5000, 5640, 5600, 5000, 0},
      {"the nearer one wins from the first slot", 5000, 5600, 5640, 5000, 7},
      {"a nearer one behind is not seen", 4900, 5000, 5000, 5640, 7},
  };
  for (const partner_case& c : cases) {
    sim.w.number_beings = 0;
    sim.w.sighting_flag = 0;
    being& b = steered_add(5000, 5000, 0, genome_female);
    being_add(c.first_x, c.first_y, 0, genome_male);
    being_add(c.second_x, c.second_y, 0, genome_male);
    being_steer(sim.w, 0);
    EXPECT_EQ(b.facing, c.expected_facing) << c.name;
    EXPECT_EQ(b.speak, 1) << c.name;
    EXPECT_EQ(sim.w.sighting_flag, 1) << c.name;
    EXPECT_EQ(b.state, state_awake | state_speaking) << c.name;
    EXPECT_EQ(sim.w.number_beings, 3u) << c.name;
  }
}

TEST_F(BeingSteer, NearerPartnerBehindARidgeGivesWayToAFartherVisibleOne) {
  for (std::uint32_t row = 0; row < 256; ++row) cell_set(80, row, 240);  // ridge east
  being& b = steered_add(78 * 64 + 32, 78 * 64 + 32, 0, genome_female);
  being_add(82 * 64 + 32, 78 * 64 + 32, 0, genome_male);  // east, behind the ridge
  being_add(78 * 64 + 32, 83 * 64 + 32, 0, genome_male);  // south, farther, in view
  being_steer(sim.w, 0);
  EXPECT_EQ(b.facing, 7);
  EXPECT_EQ(b.speak, 1);
}

TEST_F(BeingSteer, PartnersAreThoseWhoseSexGeneDiffers) {
  struct sex_case {
    std::uint16_t own, other;
    bool partner;
  };
  const sex_case cases[] = {
      {genome_female, genome_female, false},
      {genome_female, 0, true},
      {0, 2, true},  // two males, but gene 0 differs
      {2, 0, true},
      {2, 6, false},  // gene 0 equal, other genes differ
      {1, genome_female, true},
  };
  for (const sex_case& c : cases) {
    sim.w.number_beings = 0;
    sim.w.sighting_flag = 0;
    being& b = steered_add(5000, 5000, 0, c.own);
    b.speak = 9;
    being_add(5001, 5001, 0, c.other);  // close enough for a birth
    land->date = 1000;
    being_steer(sim.w, 0);
    EXPECT_EQ(b.speak, c.partner ? 1 : 0) << c.own << " with " << c.other;
    EXPECT_EQ(sim.w.sighting_flag, c.partner ? 1 : 0) << c.own << " with " << c.other;
    // Only a female gives birth.
    const bool birth = c.partner && c.own == genome_female;
    EXPECT_EQ(sim.w.number_beings, birth ? 3u : 2u) << c.own << " with " << c.other;
    EXPECT_EQ((b.state & state_reproducing) != 0, birth) << c.own << " with " << c.other;
  }
}

TEST_F(BeingSteer, FemaleGivesBirthCloseEnoughAndOlderThanThirtyDays) {
  struct birth_case {
    const char* name;
    std::uint16_t date_of_birth, date;
    std::uint16_t father_dx, father_dy;
    bool birth;
  };
  const birth_case cases[] = {
      {"exactly 30 days old", 100, 130, 1, 1, false},
      {"31 days old", 100, 131, 1, 1, true},
      {"same spot", 100, 131, 0, 0, true},
      {"one unit east", 100, 131, 1, 0, true},
      {"two units east", 100, 131, 2, 0, false},  // squared distance 4
  };
  for (const birth_case& c : cases) {
    sim.w.number_beings = 0;
    land->date = c.date;
    being& mother = steered_add(5000, 5000, 40, genome_female);
    mother.date_of_birth = c.date_of_birth;
    being_add(5000 + c.father_dx, 5000 + c.father_dy, 0, genome_male | 0xA8);
    being_steer(sim.w, 0);
    EXPECT_EQ(sim.w.number_beings, c.birth ? 3u : 2u) << c.name;
    EXPECT_EQ((mother.state & state_reproducing) != 0, c.birth) << c.name;
    EXPECT_EQ(mother.speak, 1) << c.name;
    if (c.birth) {
      const being& child = sim.w.beings[2];
      EXPECT_EQ(child.location_x, 5000) << c.name;
      EXPECT_EQ(child.location_y, 5000) << c.name;
      EXPECT_EQ(child.facing, 40) << c.name;  // the facing before her turn
      EXPECT_EQ(child.date_of_birth, c.date) << c.name;
      EXPECT_EQ(child.energy, being_birth_energy) << c.name;
    }
  }
}

TEST_F(BeingSteer, BirthDrawsFromTheMotherFirstThenTheRandomTurnDrawsAfterIt) {
  land->date = 131;
  being& mother = steered_add(5000, 5000, 40, genome_female);
  mother.date_of_birth = 100;
  mother.seed = random_seed{{4660, 22136}};
  const std::uint16_t father = genome_male | 0xA8;
  being_add(5001, 5001, 0, father);

  // The same birth on its own, undone again: the child and the mother's seed it leaves.
  const std::vector<being> table_before(w.beings, w.beings + 3);
  being_birth_child(w, 0, father);
  const being child_alone = w.beings[2];
  random_seed expected_seed = mother.seed;
  std::copy(table_before.begin(), table_before.end(), w.beings);
  w.number_beings = 2;

  being_steer(w, 0);

  ASSERT_EQ(w.number_beings, 3u);
  EXPECT_EQ(std::memcmp(&w.beings[2], &child_alone, sizeof(being)), 0);
  // The turn's draw comes from the seed the birth left, not from the one at entry.
  const std::uint16_t turn_draw = random_next(expected_seed);
  EXPECT_EQ(mother.seed.w[0], expected_seed.w[0]);
  EXPECT_EQ(mother.seed.w[1], expected_seed.w[1]);
  std::uint32_t facing = facing_toward(1, 1, 40, 3);
  if ((turn_draw & 7) != 0) facing = (facing + (turn_draw & 7) - 4) & 255;
  EXPECT_EQ(mother.facing, facing);
}

TEST_F(BeingSteer, FullTableStillTurnsSpeaksAndSetsTheFlagsButAddsNoChild) {
  sim.w.max_beings = 3;  // number_beings + 1 >= max_beings refuses
  land->date = 1000;
  being& mother = steered_add(5000, 5000, 0, genome_female);
  being_add(5001, 5001, 0, genome_male);
  being_add(7000, 7000, 0, genome_male);
  mother.seed = random_seed{{1, 7}};
  being_steer(sim.w, 0);
  EXPECT_EQ(sim.w.number_beings, 3u);
  EXPECT_EQ(mother.speak, 1);
  EXPECT_EQ(sim.w.sighting_flag, 1);
  EXPECT_EQ(mother.state, state_awake | state_speaking | state_reproducing);
  // No birth drew from her seed: the only draw is the random turn's, which returned 7.
  EXPECT_EQ(mother.seed.w[0], 7);
  // The nearer father lies south-east: the turn from 0 is at most 7, then +3 at random.
  EXPECT_EQ(mother.facing, facing_toward(1, 1, 0, 3) + 3);
}

TEST_F(BeingSteer, WaterAheadTurnsTowardHigherGroundAndHalvesTheTarget) {
  fill(0);
  // Land under the being, sea three cells ahead to the east.
  for (std::uint32_t column = 70; column <= 78; ++column)
    for (std::uint32_t row = 70; row <= 86; ++row) cell_set(column, row, 150);
  being& b = steered_add(77 * 64 + 32, 78 * 64 + 32, 0, genome_male);
  b.speed = 9;
  b.speak = 5;
  being_add(76 * 64, 78 * 64 + 32, 0, genome_female);  // a female behind: not looked for
  being_steer(sim.w, 0);
  // Both sides stay at sea in every look, so each tie turns toward +k: 5 + 4 + 3 + 2.
  EXPECT_EQ(b.facing, 14);
  EXPECT_EQ(b.speed, 8);  // the target 17 halved; the whole 17 would have sped it up
  EXPECT_EQ(b.speak, 5);
  EXPECT_EQ(sim.w.sighting_flag, 0);
  EXPECT_EQ(b.state, state_awake | state_moving);
}

TEST_F(BeingSteer, SwimmerTurnsTowardLandAndSwimsAtTwelve) {
  struct swim_case {
    const char* name;
    std::uint32_t land_row;  // a strip of land along the whole row
    std::uint16_t y;
    std::uint8_t facing, lowest, highest;  // the range the facing ends in
    std::uint16_t energy;
    std::uint8_t speed, expected_speed;
  };
  // Facing east with land just north, or west with land just south, the land lies on the
  // minus side of every look: the four looks turn the being by 14 toward it at most.
  const swim_case cases[] = {
      {"east, land to the north", 49, 50 * 64 + 2, 0, 242, 255, 3000, 0, 1},
      {"west, land to the south", 51, 50 * 64 + 62, 128, 114, 127, 3000, 20, 17},
      {"hungry swimmer slows with its energy", 49, 50 * 64 + 2, 0, 242, 255, 640, 20, 17},
      {"hungry swimmer speeds up to energy / 128", 49, 50 * 64 + 2, 0, 242, 255, 640, 3, 4},
      {"hungry swimmer stays at energy / 128", 49, 50 * 64 + 2, 0, 242, 255, 640, 5, 5},
  };
  for (const swim_case& c : cases) {
    fill(0);
    for (std::uint32_t column = 0; column < 256; ++column) cell_set(column, c.land_row, 200);
    sim.w.number_beings = 0;
    being& b = steered_add(90 * 64 + 32, c.y, c.facing, genome_male);
    b.energy = c.energy;
    b.speed = c.speed;
    b.speak = 5;
    being_steer(sim.w, 0);
    EXPECT_GE(b.facing, c.lowest) << c.name;
    EXPECT_LE(b.facing, c.highest) << c.name;
    EXPECT_EQ(b.speed, c.expected_speed) << c.name;
    EXPECT_EQ(b.energy, c.energy) << c.name;  // no meals at sea
    EXPECT_EQ(b.speak, 5) << c.name;
    EXPECT_NE(b.state & state_swimming, 0) << c.name;
    EXPECT_EQ(b.state & state_eating, 0) << c.name;
  }
}

}  // namespace

namespace {

TEST_F(BeingSteer, AtNightAMovingBeingSlowsStopsAndFallsAsleep) {
  land->time = 1184;  // the first minute of the night
  being& b = steered_add(5000, 5000, 0, genome_male);
  b.speed = 17;
  const std::uint8_t expected_speeds[] = {14, 11, 8, 5, 2, 0};
  for (std::uint8_t expected : expected_speeds) {
    beings_cycle_by_hand(sim);
    EXPECT_EQ(b.speed, expected);
    EXPECT_NE(b.state & state_awake, 0);
  }
  EXPECT_EQ(being_awake(sim.w, 0), 0);
  const std::uint16_t energy = b.energy;
  beings_cycle_by_hand(sim);
  EXPECT_EQ(b.state, 0);
  EXPECT_EQ(b.energy, energy - 1);
}

TEST_F(BeingSteer, AtNightAHungryBeingEatsUntilItMaySleep) {
  land->time = 100;
  being& b = steered_add(5000, 5000, 0, genome_male);
  b.energy = 1000;
  beings_cycle_by_hand(sim);
  EXPECT_EQ(b.energy, 1000 - 1 + 240);
  beings_cycle_by_hand(sim);
  EXPECT_EQ(b.energy, 1239 - 1 + 240);
  // 1478 is enough to sleep on: no more meals, one unit a cycle.
  beings_cycle_by_hand(sim);
  EXPECT_EQ(b.energy, 1477);
  EXPECT_EQ(b.state, 0);
}

}  // namespace
