// Island generation (on every world open), weather settling (on every world open) and one
// weather step (twice every cycle).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/error_report.h"
#include "land/topography.h"
#include "land/weather.h"

namespace {

// land.topography holds a byte offset instead of an address, so the map has to live in the same
// object as the landscape. With land as the first member, an offset from the start of bench_island
// is also an offset from the landscape itself.
struct bench_island {
  landscape land;
  std::uint8_t map[map_cells];
  std::uint8_t scratch[map_cells];
};

std::unique_ptr<bench_island> bench_island_make(std::uint16_t w0, std::uint16_t w1) {
  auto island = std::make_unique<bench_island>();
  island->land = {};
  island->land.topography = offsetof(bench_island, map);
  island->land.generator = {{w0, w1}};
  // The offset and the generator's two words are set first, because the generation works from the
  // landscape record they are stored in.
  topography_generate(island->land, true, island->scratch);
  return island;
}

void topography_generate_island(benchmark::State& state) {
  auto island = bench_island_make(12345, 54321);
  for (auto _ : state) {
    topography_generate(island->land, true, island->scratch);
    benchmark::DoNotOptimize(island->map[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * map_cells);
}
BENCHMARK(topography_generate_island)->Unit(benchmark::kMillisecond);

void weather_settle_island(benchmark::State& state) {
  diagnostics report = {};
  auto island = bench_island_make(12345, 54321);
  auto grid = std::make_unique<weather_grid>();
  for (auto _ : state) {
    // The grid is allocated once, ahead of the loop, so that the time holds the settling and not
    // the allocation.
    weather_settle(report, &island->land, grid.get());
    benchmark::DoNotOptimize(grid->change_total);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(weather_settle_island)->Unit(benchmark::kMillisecond);

void weather_step_island(benchmark::State& state) {
  diagnostics report = {};
  auto island = bench_island_make(12345, 54321);
  auto grid = std::make_unique<weather_grid>();
  // Settling happens once, outside the timing, so the steps start from a settled grid and each
  // goes on from the one before.
  weather_settle(report, &island->land, grid.get());
  for (auto _ : state) {
    weather_step(report, grid.get());
    benchmark::DoNotOptimize(grid->change_total);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * weather_side * weather_side);
}
BENCHMARK(weather_step_island)->Unit(benchmark::kMicrosecond);

// The sweep written cell by cell, every neighbour index through % 128 and each move added
// down its column at once: the engine's step beside it shows what the lanes and the blocks
// of waiting moves gain (both give the same grid).
void weather_step_plain(weather_grid& grid) {
  // Sums are made in unsigned arithmetic, where overflow wraps; in signed arithmetic it would be
  // undefined.
  auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  // A row takes 256 values, two to a cell: p is the even one, and the odd one beside it is read by
  // the sweep but not written.
  auto p = [&grid](int x, int y) -> std::int32_t& { return grid.values[256 * x + 2 * y]; };
  // The bias comes from the total the previous sweep left, so each step depends on the one before
  // it.
  const std::uint32_t bias = u(grid.change_total >> 7);
  std::uint32_t sum = 0;
  for (int i = 0; i < 128; ++i)
    for (int j = 0; j < 128; ++j) {
      // Adding 127 before the remainder steps back by one without going negative: from row 0 it
      // reaches row 127.
      const std::uint32_t d = u(grid.values[256 * i + 2 * j + 1]) - u(p((i + 1) % 128, j)) +
                              u(p((i + 127) % 128, j)) - u(p(i, (j + 1) % 128)) +
                              u(p(i, (j + 127) % 128));
      // The differences are read around (i, j) but the move lands on (j, i), with the indices
      // swapped. It is written at once, so later cells of the same sweep read the moved value. The
      // shift floors: 127 moves a cell by 0, 128 by 1 and -1 by -1.
      p(j, i) = static_cast<std::int32_t>(u(p(j, i)) + u(static_cast<std::int32_t>(d - bias) >> 7));
      // The total gathers d before the bias is taken off.
      sum += d;
    }
  grid.change_total = static_cast<std::int32_t>(sum);
}

void weather_step_plain_island(benchmark::State& state) {
  diagnostics report = {};
  auto island = bench_island_make(12345, 54321);
  auto grid = std::make_unique<weather_grid>();
  weather_settle(report, &island->land, grid.get());
  for (auto _ : state) {
    weather_step_plain(*grid);
    benchmark::DoNotOptimize(grid->change_total);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * weather_side * weather_side);
}
BENCHMARK(weather_step_plain_island)->Unit(benchmark::kMicrosecond);

}  // namespace
