// The brain pass: one brain stepped alone, and the pass over a world of 22 and of 89 beings.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/brain.h"
#include "core/random.h"
#include "land/landscape.h"
#include "world/first_generation.h"
#include "world/world_block.h"

namespace {

void brain_step_one(benchmark::State& state) {
  std::vector<std::uint8_t> grid(2 * brain_cell_count);
  std::uint32_t x = 12345;
  for (std::uint8_t& cell : grid) {
    x = x * 1103515245u + 12345u;
    cell = static_cast<std::uint8_t>(x >> 24);
  }
  for (auto _ : state) {
    brain_step(grid.data(), 171, 0, 146);
    benchmark::DoNotOptimize(grid.data());
    benchmark::ClobberMemory();
  }
  state.counters["being_cycles_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(brain_step_one);

// A world of all land at midday, filled by first-generation births.
void brains_cycle_world(benchmark::State& state) {
  simulation sim;
  if (world_allocate(sim) == nullptr) {
    state.SkipWithError("no world block");
    return;
  }
  world& w = sim.w;
  std::memset(landscape_topography(*w.land), 200, map_cells);
  w.land->time = 600;
  const auto wanted = static_cast<std::uint32_t>(state.range(0));
  random_seed fill = {{1, 4242}};
  if (first_generation_fill(w, fill, wanted) != wanted) {
    state.SkipWithError("the table did not fill");
    world_block_release(sim);
    return;
  }
  for (auto _ : state) {
    brains_cycle(w, brain_mode::triple);
    benchmark::ClobberMemory();
  }
  state.counters["beings"] = wanted;
  state.counters["being_cycles_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * wanted, benchmark::Counter::kIsRate);
  world_block_release(sim);
}
BENCHMARK(brains_cycle_world)->Arg(22)->Arg(89)->Unit(benchmark::kMillisecond);

}  // namespace
