/*
 * Turns a world into a row of figures, and a row into an array that lines up with the column
 * names. Births and deaths are differences between the engine's running totals and the marks held
 * in the counter, so the counter must be started before the first row.
 */
#include "world/world_stats.h"

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/population.h"
#include "land/landscape.h"

const char* const world_stats_columns[world_stats_column_count] = {
    "seed",  "cycle", "day",         "minute", "population", "females",
    "males", "awake", "mean_energy", "births", "deaths"};

void world_stats_counter_start(world_stats_counter& counter, const simulation& sim) {
  // Opening with open_mode::start zeroes the engine's totals; a counter kept across it must be
  // started again, or the next differences wrap.
  counter.births_at_row = sim.engine.births;
  counter.deaths_at_row = sim.engine.deaths;
}

world_stats world_stats_take(const simulation& sim, std::uint32_t seed, std::uint64_t cycle,
                             world_stats_counter& counter) {
  const world& w = sim.w;
  world_stats row{};
  row.seed = seed;
  row.cycle = cycle;
  row.day = w.land->date;
  row.minute = w.land->time;
  row.population = w.number_beings;
  row.females = beings_female_count(w);
  std::uint64_t energy_sum = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    if (being_awake(w, i) != 0) ++row.awake;
    energy_sum += w.beings[i].energy;
  }
  row.males = w.number_beings - row.females;
  row.mean_energy = w.number_beings == 0 ? 0 : energy_sum / w.number_beings;
  row.births = sim.engine.births - counter.births_at_row;
  row.deaths = sim.engine.deaths - counter.deaths_at_row;
  // The marks move only after both differences are taken: with 12 births marked and 15 now, this
  // row gets 3 and the next counts from 15.
  world_stats_counter_start(counter, sim);
  return row;
}

void world_stats_values(const world_stats& row, std::uint64_t values[world_stats_column_count]) {
  // This order must match world_stats_columns, so a new column takes the same place in both.
  const std::uint64_t in_order[world_stats_column_count] = {
      row.seed,  row.cycle, row.day,         row.minute, row.population, row.females,
      row.males, row.awake, row.mean_energy, row.births, row.deaths};
  for (std::size_t c = 0; c < world_stats_column_count; ++c) values[c] = in_order[c];
}
