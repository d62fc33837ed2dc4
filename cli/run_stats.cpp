#include "cli/run_stats.h"

#include <cstdio>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/population.h"
#include "land/landscape.h"

namespace {

void row_add(run_stats& stats, const simulation& sim, std::uint64_t cycle) {
  const world& w = sim.w;
  const std::uint32_t females = beings_female_count(w);
  std::uint32_t awake = 0;
  std::uint64_t energy_sum = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    if (being_awake(w, i) != 0) ++awake;
    energy_sum += b.energy;
  }
  std::uint64_t mean_energy = w.number_beings == 0 ? 0 : energy_sum / w.number_beings;
  const std::uint64_t births = sim.engine.births - stats.births_at_row;
  const std::uint64_t deaths = sim.engine.deaths - stats.deaths_at_row;
  char row[256];
  std::snprintf(row, sizeof row, "%u,%llu,%u,%u,%u,%u,%u,%u,%llu,%llu,%llu\n", stats.seed,
                static_cast<unsigned long long>(cycle), static_cast<unsigned>(w.land->date),
                static_cast<unsigned>(w.land->time), w.number_beings, females,
                w.number_beings - females, awake, static_cast<unsigned long long>(mean_energy),
                static_cast<unsigned long long>(births), static_cast<unsigned long long>(deaths));
  stats.text += row;
  stats.last_row_cycle = cycle;
  stats.births_at_row = sim.engine.births;
  stats.deaths_at_row = sim.engine.deaths;
}

}  // namespace

void run_stats_start(run_stats& stats, const simulation& sim, bool rows, std::uint32_t seed,
                     std::uint32_t every) {
  stats = run_stats{};
  stats.rows = rows;
  stats.seed = seed;
  stats.every = every;
  stats.births_at_start = sim.engine.births;
  stats.deaths_at_start = sim.engine.deaths;
  stats.births_at_row = sim.engine.births;
  stats.deaths_at_row = sim.engine.deaths;
  if (!rows) return;
  stats.text = "seed,cycle,day,minute,population,females,males,awake,mean_energy,births,deaths\n";
  row_add(stats, sim, 0);
}

void run_stats_after_cycle(run_stats& stats, const simulation& sim, std::uint64_t cycle) {
  if (stats.rows && cycle % stats.every == 0) row_add(stats, sim, cycle);
}

void run_stats_finish(run_stats& stats, const simulation& sim, std::uint64_t cycle) {
  if (stats.rows && stats.last_row_cycle != cycle) row_add(stats, sim, cycle);
}

std::uint64_t run_stats_births(const run_stats& stats, const simulation& sim) {
  return sim.engine.births - stats.births_at_start;
}

std::uint64_t run_stats_deaths(const run_stats& stats, const simulation& sim) {
  return sim.engine.deaths - stats.deaths_at_start;
}
