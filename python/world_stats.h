// The runner's statistics, row for row: the same columns as its CSV, so a frame from the module
// and a file from veldmoor-cli compare directly.
//   - a row tells the world as it stands after `cycle` cycles; births and deaths are those
//     the cycle counted since the previous row (none before the first row).
#pragma once

#include <cstdint>

#include "world/simulation.h"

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

// The engine's counts of births and deaths at the latest row.
struct stats_counter {
  std::uint64_t births_at_row;
  std::uint64_t deaths_at_row;
};

// Starts counting from the simulation as it stands.
void stats_counter_start(stats_counter& counter, const simulation& sim);

// The row of the world as it stands, with the births and deaths since the counter's latest
// row; the counter moves on to this one.
stats_row stats_row_take(const simulation& sim, std::uint32_t seed, std::uint64_t cycle,
                         stats_counter& counter);

// The column names in the runner's order.
extern const char* const stats_columns[11];
