// The whole cycle on an opened island of 22 beings, and on the same island filled to 89 beings
// by first-generation births. The world is put back to its starting state every 64
// cycles (outside the timing), so the population and the time of day stay comparable.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being_birth.h"
#include "beings/brain_cells.h"
#include "core/world.h"
#include "core/world_block.h"
#include "core/world_cycle.h"
#include "core/world_open.h"

namespace {

constexpr int cycles_between_restores = 64;

void world_step_world(benchmark::State& state) {
  std::uint8_t* block = world_open(2, 4242);
  if (block == nullptr) {
    state.SkipWithError("no world block");
    return;
  }
  world& w = the_world;
  const auto wanted = static_cast<std::uint32_t>(state.range(0));
  for (std::uint16_t seed = 1; w.number_beings < wanted && seed != 0; ++seed) {
    being_birth_first_generation(w, seed);
  }
  if (w.number_beings != wanted) {
    state.SkipWithError("the table did not fill");
    world_release();
    return;
  }
  w.selected_being = 0;
  // the block up to the end of the brain store, which runs a little past the last region
  const std::size_t used = static_cast<std::size_t>(brain_area(w) - block) + brain_store_size(w);
  const std::vector<std::uint8_t> start(block + view_area_bytes, block + used);
  const world start_world = w;

  double being_cycles = 0;
  int since_restore = 0;
  for (auto _ : state) {
    if (since_restore == cycles_between_restores) {
      state.PauseTiming();
      std::memcpy(block + view_area_bytes, start.data(), start.size());
      the_world = start_world;
      since_restore = 0;
      state.ResumeTiming();
    }
    being_cycles += w.number_beings;
    benchmark::DoNotOptimize(world_step());
    ++since_restore;
  }
  state.counters["beings"] = wanted;
  state.counters["being_cycles_per_second"] =
      benchmark::Counter(being_cycles, benchmark::Counter::kIsRate);
  world_release();
}
BENCHMARK(world_step_world)->Arg(22)->Arg(89)->Unit(benchmark::kMillisecond);

}  // namespace
