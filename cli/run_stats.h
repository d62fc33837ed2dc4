// The statistics of a run: births and deaths counted cycle by cycle for the whole run, and,
// when rows are wanted, CSV text with one row at the start, one every `every` cycles and one
// for the last cycle when that falls between. The rows' births and deaths reset with each row,
// so each row tells what changed since the previous one.
#pragma once

#include <cstdint>
#include <string>

struct run_stats {
  std::string text;  // the header and the rows so far; empty when rows are not wanted
  bool rows;
  std::uint32_t seed;
  std::uint32_t every;
  std::uint64_t last_row_cycle;
  std::uint64_t births;
  std::uint64_t deaths;
  std::uint64_t births_total;  // over the whole run
  std::uint64_t deaths_total;
  // taken just before a cycle, to count what it changed
  std::uint32_t population_before;
  std::uint32_t steps_sum_before;
};

// Starts counting; with rows, the header and the row of cycle 0 from the world as it stands.
void run_stats_start(run_stats& stats, bool rows, std::uint32_t seed, std::uint32_t every);

// Just before world_step.
void run_stats_before_cycle(run_stats& stats);

// Just after world_step, which made the world reach `cycle`; adds a row when one is due.
void run_stats_after_cycle(run_stats& stats, std::uint64_t cycle);

// After the last cycle: the final row (if rows are wanted) unless the latest row was for it.
void run_stats_finish(run_stats& stats, std::uint64_t cycle);
