#include "world/world_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "world/flat_island.h"

namespace {

// Four beings on the flat island, one of them in a water cell: by day all are awake; at night
// the one in the water, the moving one and the hungry one are, and the fed one standing still
// on land sleeps.
class WorldStats : public flat_island_world {
 protected:
  void SetUp() override {
    flat_island_world::SetUp();
    if (HasFatalFailure()) return;
    sim.w.land->date = 321;
    add(3000, 3000, female_id, 3000).speed = 4;  // moving
    add(5000, 5000, male_id, 2000);              // fed and still
    add(7000, 7000, male_id, 500);               // hungry
    add(9000, 9000, female_id, 3001);            // in the water
    make_water(9000, 9000);
  }
};

TEST_F(WorldStats, ARowCountsTheWorldAsItStands) {
  struct row_case {
    const char* name;
    std::uint16_t minute;
    std::uint32_t population;  // the first beings of the fixture kept
    std::uint32_t females;
    std::uint32_t awake;
    std::uint64_t mean_energy;
  };
  const row_case cases[] = {
      {"midday", 600, 4, 2, 4, (3000 + 2000 + 500 + 3001) / 4},
      {"night", 100, 4, 2, 3, (3000 + 2000 + 500 + 3001) / 4},
      {"dusk ends", 36 * 32 + 31, 4, 2, 4, (3000 + 2000 + 500 + 3001) / 4},
      {"night, two beings", 1300, 2, 1, 1, (3000 + 2000) / 2},
      {"no being", 100, 0, 0, 0, 0},
  };
  for (const row_case& c : cases) {
    sim.w.land->time = c.minute;
    sim.w.number_beings = c.population;
    world_stats_counter counter{};
    world_stats_counter_start(counter, sim);
    const world_stats row = world_stats_take(sim, 77, 1234, counter);
    EXPECT_EQ(row.seed, 77u) << c.name;
    EXPECT_EQ(row.cycle, 1234u) << c.name;
    EXPECT_EQ(row.day, 321u) << c.name;
    EXPECT_EQ(row.minute, c.minute) << c.name;
    EXPECT_EQ(row.population, c.population) << c.name;
    EXPECT_EQ(row.females, c.females) << c.name;
    EXPECT_EQ(row.males, c.population - c.females) << c.name;
    EXPECT_EQ(row.awake, c.awake) << c.name;
    EXPECT_EQ(row.mean_energy, c.mean_energy) << c.name;
    EXPECT_EQ(row.births, 0u) << c.name;
    EXPECT_EQ(row.deaths, 0u) << c.name;
  }
}

// Births and deaths are those the engine counted since the counter's latest row.
TEST_F(WorldStats, BirthsAndDeathsAreThoseSinceTheLatestRow) {
  sim.engine.births = 10;
  sim.engine.deaths = 4;
  world_stats_counter counter{};
  world_stats_counter_start(counter, sim);
  sim.engine.births += 3;
  sim.engine.deaths += 2;
  world_stats first = world_stats_take(sim, 1, 60, counter);
  EXPECT_EQ(first.births, 3u);
  EXPECT_EQ(first.deaths, 2u);
  world_stats second = world_stats_take(sim, 1, 120, counter);
  EXPECT_EQ(second.births, 0u);
  EXPECT_EQ(second.deaths, 0u);
  sim.engine.deaths += 1;
  world_stats third = world_stats_take(sim, 1, 180, counter);
  EXPECT_EQ(third.births, 0u);
  EXPECT_EQ(third.deaths, 1u);
}

// The figures come out in the order of the column names, which are the runner's CSV header.
TEST_F(WorldStats, ValuesFollowTheColumnNames) {
  sim.w.land->time = 100;
  world_stats_counter counter{};
  world_stats_counter_start(counter, sim);
  sim.engine.births = 5;
  sim.engine.deaths = 6;
  const world_stats row = world_stats_take(sim, 9, 42, counter);
  std::uint64_t values[world_stats_column_count];
  world_stats_values(row, values);
  std::string header;
  std::string figures;
  for (std::size_t c = 0; c < world_stats_column_count; ++c) {
    header += std::string(c == 0 ? "" : ",") + world_stats_columns[c];
    figures += (c == 0 ? "" : ",") + std::to_string(values[c]);
  }
  EXPECT_EQ(header,
            "seed,cycle,day,minute,population,females,males,awake,mean_energy,births,deaths");
  EXPECT_EQ(figures, "9,42,321,100,4,2,2,3,2125,5,6");
}

}  // namespace
