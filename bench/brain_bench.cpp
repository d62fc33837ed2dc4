// The brain pass: one brain stepped alone, and the pass over a world of 22 and of 89 beings.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being_birth.h"
#include "beings/brain.h"
#include "beings/brain_kernel.h"
#include "core/world.h"
#include "core/world_block.h"
#include "land/landscape.h"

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
  if (world_allocate() == nullptr) {
    state.SkipWithError("no world block");
    return;
  }
  world& w = the_world;
  std::memset(landscape_topography(*w.land), 200, map_cells);
  w.land->time = 600;
  const auto wanted = static_cast<std::uint32_t>(state.range(0));
  for (std::uint16_t seed = 1; w.number_beings < wanted && seed != 0; ++seed) {
    being_birth_first_generation(w, seed);
  }
  if (w.number_beings != wanted) {
    state.SkipWithError("the table did not fill");
    world_block_release();
    return;
  }
  for (auto _ : state) {
    brains_cycle(w);
    benchmark::ClobberMemory();
  }
  state.counters["beings"] = wanted;
  state.counters["being_cycles_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * wanted, benchmark::Counter::kIsRate);
  world_block_release();
}
BENCHMARK(brains_cycle_world)->Arg(22)->Arg(89)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One band of the store alone: 16, 8, 4, 2 or 1 brains in lock-step, with each kernel.
void brain_band_step(benchmark::State& state) {
  const auto lanes = static_cast<std::uint32_t>(state.range(0));
  const auto kind = static_cast<brain_kernel_kind>(state.range(1));
  if (!brain_kernel_runs(kind)) {
    state.SkipWithError("this processor lacks the kernel's instructions");
    return;
  }
  std::vector<std::uint8_t> band(std::size_t{lanes} * 2 * brain_cell_count + 64);
  std::uint32_t x = 12345;
  for (std::uint8_t& cell : band) {
    x = x * 1103515245u + 12345u;
    cell = static_cast<std::uint8_t>(x >> 24);
  }
  std::vector<brain_lane_weights> weights(lanes, brain_lane_weights_make(171, 0, 146));
  std::uint8_t* current = band.data();
  std::uint8_t* previous = current + std::size_t{lanes} * brain_cell_count + 64;
  for (auto _ : state) {
    brain_lanes_step(kind, current, previous, lanes, lanes, weights.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * lanes * brain_cell_count,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(brain_band_step)->ArgsProduct({{16, 8, 4, 2, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace
