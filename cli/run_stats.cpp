#include "cli/run_stats.h"

#include <cstdio>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "core/world.h"
#include "land/landscape.h"

namespace {

void row_add(run_stats& stats, std::uint64_t cycle) {
  const world& w = the_world;
  std::uint32_t females = 0;
  std::uint32_t awake = 0;
  std::uint64_t energy_sum = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    if (being_is_female(b)) ++females;
    if (being_awake(w, i) != 0) ++awake;
    energy_sum += b.energy;
  }
  std::uint64_t mean_energy = w.number_beings == 0 ? 0 : energy_sum / w.number_beings;
  char row[256];
  std::snprintf(row, sizeof row, "%u,%llu,%u,%u,%u,%u,%u,%u,%llu,%llu,%llu\n", stats.seed,
                static_cast<unsigned long long>(cycle), static_cast<unsigned>(w.land->date),
                static_cast<unsigned>(w.land->time), w.number_beings, females,
                w.number_beings - females, awake, static_cast<unsigned long long>(mean_energy),
                static_cast<unsigned long long>(stats.births),
                static_cast<unsigned long long>(stats.deaths));
  stats.text += row;
  stats.last_row_cycle = cycle;
  stats.births = 0;
  stats.deaths = 0;
}

}  // namespace

void run_stats_start(run_stats& stats, bool rows, std::uint32_t seed, std::uint32_t every) {
  stats = run_stats{};
  stats.rows = rows;
  stats.seed = seed;
  stats.every = every;
  if (!rows) return;
  stats.text = "seed,cycle,day,minute,population,females,males,awake,mean_energy,births,deaths\n";
  row_add(stats, 0);
}

void run_stats_before_cycle(run_stats& stats) {
  stats.population_before = the_world.number_beings;
  stats.steps_sum_before = static_cast<std::uint32_t>(engine.being_steps_sum);
}

void run_stats_after_cycle(run_stats& stats, std::uint64_t cycle) {
  // A cycle first removes the dead, then adds the survivors to being_steps_sum, then steers,
  // and births happen only while steering. So the sum's growth is the number of survivors.
  std::uint32_t survivors =
      static_cast<std::uint32_t>(engine.being_steps_sum) - stats.steps_sum_before;
  const std::uint32_t died = stats.population_before - survivors;
  const std::uint32_t born = the_world.number_beings - survivors;
  stats.deaths += died;
  stats.births += born;
  stats.deaths_total += died;
  stats.births_total += born;
  if (stats.rows && cycle % stats.every == 0) row_add(stats, cycle);
}

void run_stats_finish(run_stats& stats, std::uint64_t cycle) {
  if (stats.rows && stats.last_row_cycle != cycle) row_add(stats, cycle);
}
