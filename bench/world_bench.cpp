// The whole cycle on an opened island of 22 beings, and on the same island filled to 89 beings
// by first-generation births. The world is put back to its starting state every 64
// cycles (outside the timing), so the population and the time of day stay comparable.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_world.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

constexpr int cycles_between_restores = 64;

void world_step_world(benchmark::State& state) {
  simulation sim;
  const auto wanted = static_cast<std::uint32_t>(state.range(0));
  if (const char* failed = bench_world_open(sim, wanted)) {
    state.SkipWithError(failed);
    return;
  }
  world& w = sim.w;
  std::uint8_t* block = sim.engine.block;
  const std::size_t used = being_table_offset + std::size_t{w.max_beings} * being_slot_bytes;
  const std::vector<std::uint8_t> start(block + view_area_bytes, block + used);
  const world start_world = w;

  double being_cycles = 0;
  int since_restore = 0;
  for (auto _ : state) {
    if (since_restore == cycles_between_restores) {
      state.PauseTiming();
      std::memcpy(block + view_area_bytes, start.data(), start.size());
      sim.w = start_world;
      since_restore = 0;
      state.ResumeTiming();
    }
    being_cycles += w.number_beings;
    benchmark::DoNotOptimize(world_step(sim));
    ++since_restore;
  }
  state.counters["beings"] = wanted;
  state.counters["being_cycles_per_second"] =
      benchmark::Counter(being_cycles, benchmark::Counter::kIsRate);
  world_release(sim);
}
BENCHMARK(world_step_world)->Arg(22)->Arg(89)->Unit(benchmark::kMillisecond);

}  // namespace
