// The statistics of a run: births and deaths over the whole run and, when rows are wanted,
// CSV text with one row at the start, one every `every` cycles and one for the last cycle
// when that falls between. Births and deaths come from the counters the cycle itself keeps;
// each row tells how many happened since the previous one.
#pragma once

#include <cstdint>
#include <string>

#include "world/simulation.h"
#include "world/world_stats.h"

struct run_stats {
  std::string text;  // the header and the rows so far; empty when rows are not wanted
  bool rows;
  std::uint32_t seed;
  std::uint32_t every;
  std::uint64_t last_row_cycle;
  // the engine's counters when the run started, and at the latest row
  std::uint64_t births_at_start;
  std::uint64_t deaths_at_start;
  world_stats_counter counter;
};

// Starts counting; with rows, the header and the row of cycle 0 from the world as it stands.
void run_stats_start(run_stats& stats, const simulation& sim, bool rows, std::uint32_t seed,
                     std::uint32_t every);

// Just after world_step, which made the world reach `cycle`; adds a row when one is due.
void run_stats_after_cycle(run_stats& stats, const simulation& sim, std::uint64_t cycle);

// After the last cycle: the final row (if rows are wanted) unless the latest row was for it.
void run_stats_finish(run_stats& stats, const simulation& sim, std::uint64_t cycle);

// Births and deaths since the start of the run.
std::uint64_t run_stats_births(const run_stats& stats, const simulation& sim);
std::uint64_t run_stats_deaths(const run_stats& stats, const simulation& sim);
