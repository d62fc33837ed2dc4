#include "python/world_stats.h"

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "land/landscape.h"

const char* const stats_columns[11] = {"seed",        "cycle",   "day",   "minute",
                                       "population",  "females", "males", "awake",
                                       "mean_energy", "births",  "deaths"};

void stats_counter_before(stats_counter& counter, const world& w, const engine_values& engine) {
  counter.population_before = w.number_beings;
  counter.steps_sum_before = static_cast<std::uint32_t>(engine.being_steps_sum);
}

void stats_counter_after(stats_counter& counter, const world& w, const engine_values& engine) {
  // A cycle first removes the dead, then adds the survivors to being_steps_sum, then steers,
  // and births happen only while steering. So the sum's growth is the number of survivors;
  // a cycle that left nobody adds nothing and every being before it died.
  std::uint32_t survivors =
      static_cast<std::uint32_t>(engine.being_steps_sum) - counter.steps_sum_before;
  counter.deaths += counter.population_before - survivors;
  counter.births += w.number_beings - survivors;
}

stats_row stats_row_take(const world& w, std::uint32_t seed, std::uint64_t cycle,
                         stats_counter& counter) {
  stats_row row{};
  row.seed = seed;
  row.cycle = cycle;
  row.day = w.land->date;
  row.minute = w.land->time;
  row.population = w.number_beings;
  std::uint64_t energy_sum = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    if (being_is_female(b)) ++row.females;
    if (being_awake(w, i) != 0) ++row.awake;
    energy_sum += b.energy;
  }
  row.males = w.number_beings - row.females;
  row.mean_energy = w.number_beings == 0 ? 0 : energy_sum / w.number_beings;
  row.births = counter.births;
  row.deaths = counter.deaths;
  counter.births = 0;
  counter.deaths = 0;
  return row;
}
