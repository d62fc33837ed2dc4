// The steering pass alone (world_steer_pass: every awake being steered, its partner search
// first) on an island of 22 beings and on the same island filled to 89, on 1 and more threads.
// The pass is timed on the states a day of cycles leaves before its steering, one every half
// hour, taken in turn, so that waking and sleeping, crowding and the time of day average out.
// Each pass starts from its state put back (a copy of the 3.6 kB being table, included in the
// time, small beside a pass).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/being_table.h"
#include "beings/brain.h"
#include "beings/brain_workers.h"
#include "bench/bench_world.h"
#include "land/weather.h"
#include "land/world_clock.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

constexpr std::uint32_t minutes_between_states = 30;

// The being table and its count as the cycle leaves them just before steering.
struct steer_state {
  std::vector<being> table;
  std::uint32_t number_beings;
  std::int32_t selected_being;
  std::uint16_t time;
  std::uint16_t date;
};

// world_step up to its steering pass, which the caller runs.
void cycle_before_steering(simulation& sim) {
  world& w = sim.w;
  brains_cycle(w, sim.engine.brain_mode, sim.engine.workers);
  weather_step(w.report, w.weather);
  weather_step(w.report, w.weather);
  land_clock_tick(w.report, w.land);
  beings_move(w);
  beings_remove_dead(w);
  w.sighting_flag = 0;
}

void world_steer_pass_world(benchmark::State& state) {
  simulation sim;
  const auto wanted = static_cast<std::uint32_t>(state.range(0));
  if (const char* failed = bench_world_open(sim, wanted)) {
    state.SkipWithError(failed);
    return;
  }
  world& w = sim.w;
  sim.engine.workers = brain_workers_start(static_cast<std::uint32_t>(state.range(1)));

  std::vector<steer_state> states;
  for (std::uint32_t minute = 0; minute < minutes_per_day; ++minute) {
    cycle_before_steering(sim);
    if (w.selected_being == -1) break;
    if (minute % minutes_between_states == 0) {
      states.push_back({std::vector<being>(w.beings, w.beings + w.max_beings), w.number_beings,
                        w.selected_being, w.land->time, w.land->date});
    }
    world_steer_pass(sim);
  }
  if (states.empty()) {
    state.SkipWithError("every being died");
  } else {
    std::size_t next = 0;
    double beings_steered = 0;
    for (auto _ : state) {
      const steer_state& s = states[next];
      next = next + 1 == states.size() ? 0 : next + 1;
      std::memcpy(w.beings, s.table.data(), s.table.size() * sizeof(being));
      w.number_beings = s.number_beings;
      w.selected_being = s.selected_being;
      w.land->time = s.time;
      w.land->date = s.date;
      w.sighting_flag = 0;
      beings_steered += s.number_beings;
      benchmark::DoNotOptimize(world_steer_pass(sim));
    }
    state.counters["beings"] = wanted;
    state.counters["threads"] = brain_workers_threads(sim.engine.workers);
    state.counters["beings_steered_per_second"] =
        benchmark::Counter(beings_steered, benchmark::Counter::kIsRate);
  }
  brain_workers_stop(sim.engine.workers);
  sim.engine.workers = nullptr;
  world_release(sim);
}
BENCHMARK(world_steer_pass_world)
    ->ArgsProduct({{22, 89}, {1, 2, 5, 8}})
    ->ArgNames({"beings", "threads"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
