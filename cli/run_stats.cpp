/*
 * Builds the CSV text of a run row by row and gives births and deaths as differences from the
 * engine's counters at the start. Start must come first, since it resets the record and sets the
 * interval; then comes one call after each cycle, and finish at the end. The cycle of the latest
 * row is remembered so that finish does not repeat it.
 */
#include "cli/run_stats.h"

#include <string>

namespace {

void row_add(run_stats& stats, const simulation& sim, std::uint64_t cycle) {
  const world_stats row = world_stats_take(sim, stats.seed, cycle, stats.counter);
  std::uint64_t values[world_stats_column_count];
  world_stats_values(row, values);
  for (std::size_t c = 0; c < world_stats_column_count; ++c) {
    if (c != 0) stats.text += ',';
    stats.text += std::to_string(values[c]);
  }
  stats.text += '\n';
  stats.last_row_cycle = cycle;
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
  world_stats_counter_start(stats.counter, sim);
  if (!rows) return;
  for (std::size_t c = 0; c < world_stats_column_count; ++c) {
    if (c != 0) stats.text += ',';
    stats.text += world_stats_columns[c];
  }
  stats.text += '\n';
  row_add(stats, sim, 0);
}

void run_stats_after_cycle(run_stats& stats, const simulation& sim, std::uint64_t cycle) {
  // With rows wanted, `every` must not be 0, as it is the divisor here. An interval of 100 gives
  // rows at 100 and 200; a run of 250 cycles gets its last row from finish.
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
