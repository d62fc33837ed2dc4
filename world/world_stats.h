// The figures of a run's statistics row: the world as it stands after `cycle` cycles, with the
// births and deaths the cycle counted since the previous row (none before the first). The
// runner's CSV and the Python module's frames are both made of these rows, so the two compare
// directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/simulation.h"

struct world_stats {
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
struct world_stats_counter {
  std::uint64_t births_at_row;
  std::uint64_t deaths_at_row;
};

constexpr std::size_t world_stats_column_count = 11;

// The column names, in the order of world_stats_values.
extern const char* const world_stats_columns[world_stats_column_count];

// Starts counting from the simulation as it stands.
void world_stats_counter_start(world_stats_counter& counter, const simulation& sim);

// The row of the world as it stands, with the births and deaths since the counter's latest
// row; the counter moves on to this one.
world_stats world_stats_take(const simulation& sim, std::uint32_t seed, std::uint64_t cycle,
                             world_stats_counter& counter);

// The row's figures in column order.
void world_stats_values(const world_stats& row, std::uint64_t values[world_stats_column_count]);
