// The brain pass: one brain stepped alone; the pass over a world of 22 and of 89 beings, on one
// thread, beside the plain pass of bench/naive_brain.h over the same world; one band of the
// store with each kernel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/brain.h"
#include "beings/brain_kernel.h"
#include "bench/naive_brain.h"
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

// A world of all land at midday, filled by first-generation births; `naive` times the plain
// pass over copies of its grids instead of the engine's pass.
void brains_cycle_world(benchmark::State& state, bool naive) {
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
  std::vector<std::uint8_t> grids(std::size_t{wanted} * brain_grid_bytes);
  std::vector<random_seed> seeds(wanted);
  for (std::uint32_t i = 0; i < wanted; ++i) {
    brain_grid_copy_out(w, i, grids.data() + std::size_t{i} * brain_grid_bytes);
    seeds[i] = w.beings[i].seed;
  }
  for (auto _ : state) {
    if (naive) {
      naive_brains_cycle(w, 3, grids.data(), seeds.data());
    } else {
      brains_cycle(w, brain_mode::triple);
    }
    benchmark::ClobberMemory();
  }
  state.counters["beings"] = wanted;
  state.counters["being_cycles_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * wanted, benchmark::Counter::kIsRate);
  state.counters["ns_per_cell"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * wanted * brain_cell_count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  world_block_release(sim);
}
BENCHMARK_CAPTURE(brains_cycle_world, fast, false)->Arg(22)->Arg(89)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(brains_cycle_world, naive, true)->Arg(22)->Arg(89)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Bands of the store alone, as the pass groups them into units: full bands of eight brains in
// lock-step, one to three of them, and the narrow last band of one, two or six brains, alone or
// beside full ones; with each kernel.
void brain_band_step(benchmark::State& state) {
  const auto full = static_cast<std::uint32_t>(state.range(0));
  const auto narrow = static_cast<std::uint32_t>(state.range(1));
  const auto kind = static_cast<brain_kernel_kind>(state.range(2));
  if (!brain_kernel_runs(kind)) {
    state.SkipWithError("this processor lacks the kernel's instructions");
    return;
  }
  const std::uint32_t count = full + (narrow != 0 ? 1 : 0);
  constexpr std::size_t spacing = 2 * (std::size_t{brain_sweep_lanes} * brain_cell_count + 64);
  std::vector<std::uint8_t> store(count * spacing);
  std::uint32_t x = 12345;
  for (std::uint8_t& cell : store) {
    x = x * 1103515245u + 12345u;
    cell = static_cast<std::uint8_t>(x >> 24);
  }
  std::vector<brain_lane_weights> weights(brain_sweep_lanes, brain_lane_weights_make(171, 0, 146));
  brain_sweep_band bands[3];
  std::uint32_t lanes = 0;
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint32_t stride = j < full ? brain_sweep_lanes : narrow;
    std::uint8_t* current = store.data() + j * spacing;
    bands[j] = {current, current + std::size_t{stride} * brain_cell_count + 64, stride,
                weights.data()};
    lanes += stride;
  }
  for (auto _ : state) {
    brain_bands_step(kind, bands, count);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lanes * brain_cell_count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(brain_band_step)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 6}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
