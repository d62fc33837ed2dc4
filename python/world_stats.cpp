/*
 * Condenses the simulation into one statistics row in a single pass over the live beings, and
 * turns the engine's running totals of births and deaths into counts per row by remembering the
 * totals at the row before.
 */
#include "python/world_stats.h"

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/population.h"
#include "land/landscape.h"

// The order follows the fields of stats_row; a column added to one needs its place in the other.
const char* const stats_columns[11] = {"seed",        "cycle",   "day",   "minute",
                                       "population",  "females", "males", "awake",
                                       "mean_energy", "births",  "deaths"};

void stats_counter_start(stats_counter& counter, const simulation& sim) {
  counter.births_at_row = sim.engine.births;
  counter.deaths_at_row = sim.engine.deaths;
}

stats_row stats_row_take(const simulation& sim, std::uint32_t seed, std::uint64_t cycle,
                         stats_counter& counter) {
  const world& w = sim.w;
  stats_row row{};
  row.seed = seed;
  row.cycle = cycle;
  row.day = w.land->date;
  row.minute = w.land->time;
  row.population = w.number_beings;
  row.females = beings_female_count(w);
  std::uint64_t energy_sum = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    if (being_awake(w, i) != 0) ++row.awake;
    energy_sum += b.energy;
  }
  row.males = w.number_beings - row.females;
  // Integer division rounds down: energies 100, 101 and 103 sum to 304 and give 101.
  row.mean_energy = w.number_beings == 0 ? 0 : energy_sum / w.number_beings;
  // Both differences come before the counter restarts below: with 5 births at the last row and 8
  // now, this row says 3.
  row.births = sim.engine.births - counter.births_at_row;
  row.deaths = sim.engine.deaths - counter.deaths_at_row;
  stats_counter_start(counter, sim);
  return row;
}
