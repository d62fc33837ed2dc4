// The runner's statistics, row for row: the same columns as its CSV, so a frame from the module
// and a file from veldmoor-cli compare directly.
//   - a row tells the world as it stands after `cycle` cycles; births and deaths are those
//     since the previous row (the whole run before the first row counts none).
#pragma once

#include <cstdint>
#include <vector>

#include "core/world.h"

struct stats_row {
  std::uint32_t seed;
  std::uint64_t cycle;
  std::uint32_t day;
  std::uint32_t minute;
  std::uint32_t population;
  std::uint32_t females;
  std::uint32_t males;
  std::uint32_t awake;
  std::uint64_t mean_energy;  // whole energy units, rounded down; 0 with no being
  std::uint64_t births;
  std::uint64_t deaths;
};

// Births and deaths counted cycle by cycle between two rows.
struct stats_counter {
  std::uint64_t births;
  std::uint64_t deaths;
  std::uint32_t population_before;  // taken just before a cycle
  std::uint32_t steps_sum_before;
};

// Just before a cycle.
void stats_counter_before(stats_counter& counter, const world& w, const engine_values& engine);

// Just after that cycle: adds its births and deaths.
void stats_counter_after(stats_counter& counter, const world& w, const engine_values& engine);

// The row of the world as it stands; takes the births and deaths counted so far and restarts
// the count.
stats_row stats_row_take(const world& w, std::uint32_t seed, std::uint64_t cycle,
                         stats_counter& counter);

// The column names in the runner's order.
extern const char* const stats_columns[11];
