// Drawing: the Terrain ray march, the brain cloud, a whole composition of the four views and a
// whole frame (cycle and composition), on an opened island with a selected being. The brain
// is stepped a few hundred cycles first so that its cloud holds changing cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "beings/brain_workers.h"
#include "beings/refresh_flags.h"
#include "bench/reference_views.h"
#include "core/random.h"
#include "display/brain_view.h"
#include "display/map_view.h"
#include "display/terrain_view.h"
#include "display/views.h"
#include "land/landscape.h"
#include "world/first_generation.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

// An island of `beings` beings, run 300 cycles by day; none when the block is refused.
bool island_open(simulation& sim, std::uint32_t beings) {
  if (world_open(sim, open_mode::start, 4242) == nullptr) return false;
  random_seed fill = {{1, 4242}};
  if (beings > sim.w.number_beings && first_generation_fill(sim.w, fill, beings) != beings)
    return false;
  for (int i = 0; i < 300; ++i) world_step(sim);
  return sim.w.selected_being != -1;
}

// The island of 22 beings with its Map drawn, which holds the marks the Terrain reads; false
// (the run skipped) when none opens.
bool map_island_open(benchmark::State& state, simulation& sim) {
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return false;
  }
  views_compose(sim.w, world_view_buffers(sim), sim.engine.view, compose_clock{0, 0}, refresh_map,
                0);
  return true;
}

// The island's Terrain view with `draw`, turning 7 a frame.
template <typename drawer>
void terrain_island_run(benchmark::State& state, drawer draw) {
  simulation sim;
  if (!map_island_open(state, sim)) return;
  const view_buffers views = world_view_buffers(sim);
  const being& b = sim.w.beings[sim.w.selected_being];
  std::uint8_t facing = b.facing;
  for (auto _ : state) {
    draw(views.terrain, landscape_topography(*sim.w.land), views.map, facing, b.location_x / 64,
         b.location_y / 64);
    facing = static_cast<std::uint8_t>(facing + 7);
    benchmark::DoNotOptimize(views.terrain[0]);
  }
  world_release(sim);
}

void terrain_draw_island(benchmark::State& state) {
  terrain_island_run(state, terrain_draw);
}
BENCHMARK(terrain_draw_island)->Unit(benchmark::kMicrosecond);

// The same on the beings' marks kept apart from the Map, over the topography, as a frame on
// several threads draws it.
void terrain_draw_island_apart(benchmark::State& state) {
  simulation sim;
  if (!map_island_open(state, sim)) return;
  const view_buffers views = world_view_buffers(sim);
  const world& w = sim.w;
  const auto marks = std::make_unique<map_marks>();
  map_marks_clear(*marks);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) map_place_being(w, i, 0, *marks);
  map_marks_index(*marks);
  for (std::uint32_t i = 0; i < w.number_beings; ++i)
    map_mark_being(w, i, 0, ink_being_unseen, *marks);
  const being& b = w.beings[w.selected_being];
  std::uint8_t facing = b.facing;
  terrain_picture picture;
  for (auto _ : state) {
    terrain_picture_begin_marks(picture, terrain_kernel::avx2, landscape_topography(*w.land),
                                {marks.get(), nullptr}, facing, b.location_x / 64,
                                b.location_y / 64);
    terrain_picture_draw(picture, views.terrain, 0, terrain_groups);
    facing = static_cast<std::uint8_t>(facing + 7);
    benchmark::DoNotOptimize(views.terrain[0]);
  }
  world_release(sim);
}
BENCHMARK(terrain_draw_island_apart)->Unit(benchmark::kMicrosecond);

// The portable code, one ray a column as the view was first drawn, beside the lock-step one.
void terrain_draw_island_portable(benchmark::State& state) {
  terrain_island_run(
      state, [](std::uint8_t* terrain, const std::uint8_t* topography, const std::uint8_t* map,
                std::uint8_t facing, std::int32_t bx, std::int32_t by) {
        terrain_draw_with(terrain_kernel::portable, terrain, topography, map, facing, bx, by);
      });
}
BENCHMARK(terrain_draw_island_portable)->Unit(benchmark::kMicrosecond);

// The picture's set-up alone: the caller pays it before any thread can start on a group.
void terrain_picture_begin_island(benchmark::State& state) {
  simulation sim;
  if (!map_island_open(state, sim)) return;
  const view_buffers views = world_view_buffers(sim);
  const being& b = sim.w.beings[sim.w.selected_being];
  std::uint8_t facing = b.facing;
  terrain_picture picture;
  for (auto _ : state) {
    terrain_picture_begin(picture, terrain_kernel::avx2, landscape_topography(*sim.w.land),
                          views.map, facing, b.location_x / 64, b.location_y / 64);
    facing = static_cast<std::uint8_t>(facing + 7);
    benchmark::DoNotOptimize(&picture);
    benchmark::ClobberMemory();
  }
  world_release(sim);
}
BENCHMARK(terrain_picture_begin_island)->Unit(benchmark::kMicrosecond);

// One group of columns at a time, each in turn, as a thread of the frame draws it; the time is
// a group's (the set-up is done once a turn of all groups and not counted).
void terrain_group_island(benchmark::State& state) {
  simulation sim;
  if (!map_island_open(state, sim)) return;
  const view_buffers views = world_view_buffers(sim);
  const being& b = sim.w.beings[sim.w.selected_being];
  std::uint8_t facing = b.facing;
  terrain_picture picture;
  std::int32_t group = 0;
  for (auto _ : state) {
    if (group == 0) {
      state.PauseTiming();
      terrain_picture_begin(picture, terrain_kernel::avx2, landscape_topography(*sim.w.land),
                            views.map, facing, b.location_x / 64, b.location_y / 64);
      facing = static_cast<std::uint8_t>(facing + 7);
      state.ResumeTiming();
    }
    terrain_picture_draw(picture, views.terrain, group, 1);
    group = (group + 1) % terrain_groups;
    benchmark::DoNotOptimize(views.terrain[0]);
  }
  world_release(sim);
}
BENCHMARK(terrain_group_island)->Unit(benchmark::kMicrosecond);

// The Terrain alone on a pool of range(0) threads in all, a stretch of neighbouring groups to
// each as the frame gives them. With range(1) set, each thread draws into a picture of its own:
// the difference is what handing the cache lines of one shared picture (four groups a line)
// between the cores costs.
struct terrain_threads_work {
  terrain_picture picture;
  std::uint8_t* shared;
  std::uint8_t* own;  // one picture a thread, or none
  const std::uint8_t* owners;
};

void terrain_threads_unit(void* context, std::uint32_t unit) {
  const auto& work = *static_cast<const terrain_threads_work*>(context);
  std::uint8_t* out = work.own != nullptr
                          ? work.own + std::size_t{indexed_image_bytes} * work.owners[unit]
                          : work.shared;
  terrain_picture_draw(work.picture, out, static_cast<std::int32_t>(unit), 1);
}

void terrain_groups_threads(benchmark::State& state) {
  simulation sim;
  if (!map_island_open(state, sim)) return;
  const view_buffers views = world_view_buffers(sim);
  const being& b = sim.w.beings[sim.w.selected_being];
  brain_workers* workers = brain_workers_start(static_cast<std::uint32_t>(state.range(0)));
  const std::uint32_t threads = brain_workers_threads(workers);
  std::vector<std::uint8_t> own(state.range(1) != 0 ? std::size_t{indexed_image_bytes} * threads
                                                    : 0);
  std::uint8_t owners[terrain_groups];
  for (std::uint32_t u = 0; u < terrain_groups; ++u)
    owners[u] = static_cast<std::uint8_t>(u * threads / terrain_groups);
  terrain_threads_work work;
  terrain_picture_begin(work.picture, terrain_kernel::avx2, landscape_topography(*sim.w.land),
                        views.map, b.facing, b.location_x / 64, b.location_y / 64);
  work.shared = views.terrain;
  work.own = own.empty() ? nullptr : own.data();
  work.owners = owners;
  brain_job job;
  job.run = terrain_threads_unit;
  job.context = &work;
  job.units = terrain_groups;
  job.owners = owners;
  job.timed = false;
  job.late_ns = 10000;
  for (auto _ : state) {
    brain_workers_run(workers, job);
    benchmark::DoNotOptimize(work.shared[0]);
  }
  state.counters["threads"] = threads;
  brain_workers_stop(workers);
  world_release(sim);
}
BENCHMARK(terrain_groups_threads)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void brain_draw_being(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return;
  }
  std::vector<std::uint8_t> grid(brain_grid_bytes);
  brain_grid_copy_out(sim.w, static_cast<std::uint32_t>(sim.w.selected_being), grid.data());
  std::uint8_t* brain = world_view_buffers(sim).brain;
  std::int64_t changed = 0;
  for (std::uint32_t i = 0; i < brain_cell_count; ++i)
    changed += ((grid[i] ^ grid[brain_cell_count + i]) >> 5) != 0;
  std::int32_t spin = 0;
  for (auto _ : state) {
    brain_draw(grid.data(), 118, spin, 1234, pixel_pen_mono(brain));
    spin = (spin + 2) & 255;
    benchmark::DoNotOptimize(brain[0]);
  }
  state.counters["changed_cells"] = static_cast<double>(changed);
  world_release(sim);
}
BENCHMARK(brain_draw_being)->Unit(benchmark::kMicrosecond);

void brain_draw_being_reference(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return;
  }
  std::vector<std::uint8_t> grid(brain_grid_bytes);
  brain_grid_copy_out(sim.w, static_cast<std::uint32_t>(sim.w.selected_being), grid.data());
  std::uint8_t* brain = world_view_buffers(sim).brain;
  std::int32_t spin = 0;
  for (auto _ : state) {
    reference_brain_draw(grid.data(), 118, spin, 1234, pixel_pen_mono(brain));
    spin = (spin + 2) & 255;
    benchmark::DoNotOptimize(brain[0]);
  }
  world_release(sim);
}
BENCHMARK(brain_draw_being_reference)->Unit(benchmark::kMicrosecond);

// What the Brain view reads of the selected being: which cells changed, straight from the
// store, against copying the whole grid out as it first did.
void brain_changed_rows_being(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return;
  }
  std::uint32_t rows[brain_cell_count / 32];
  for (auto _ : state) {
    brain_changed_rows(sim.w, static_cast<std::uint32_t>(sim.w.selected_being), rows);
    benchmark::DoNotOptimize(rows[0]);
  }
  world_release(sim);
}
BENCHMARK(brain_changed_rows_being)->Unit(benchmark::kMicrosecond);

void brain_grid_copy_out_being(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return;
  }
  std::vector<std::uint8_t> grid(brain_grid_bytes);
  for (auto _ : state) {
    brain_grid_copy_out(sim.w, static_cast<std::uint32_t>(sim.w.selected_being), grid.data());
    benchmark::DoNotOptimize(grid[0]);
  }
  world_release(sim);
}
BENCHMARK(brain_grid_copy_out_being)->Unit(benchmark::kMicrosecond);

// The Map's land and beings, and the weather stipple, as a composition of the Map alone draws
// them (and the weather alone, over the last map).
void views_compose_map(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, static_cast<std::uint32_t>(state.range(0)))) {
    state.SkipWithError("no island");
    return;
  }
  const view_buffers views = world_view_buffers(sim);
  const std::uint8_t weather = static_cast<std::uint8_t>(state.range(1));
  std::uint32_t time = 0;
  for (auto _ : state) {
    views_compose(sim.w, views, sim.engine.view, compose_clock{time, 0}, refresh_map, weather);
    time += 1;
    benchmark::DoNotOptimize(views.map[0]);
  }
  world_release(sim);
}
BENCHMARK(views_compose_map)
    ->Args({22, 0})
    ->Args({22, 1})
    ->Args({89, 0})
    ->Unit(benchmark::kMicrosecond);

// The weather stipple alone, whole, over the island's composed Map, with `draw`.
template <typename drawer>
void weather_island_run(benchmark::State& state, drawer draw) {
  simulation sim;
  if (!map_island_open(state, sim)) return;
  const view_buffers views = world_view_buffers(sim);
  const indexed_ink ink = {views.map, ink_high_pressure};
  for (auto _ : state) {
    draw(*sim.w.weather, ink);
    benchmark::ClobberMemory();
  }
  world_release(sim);
}

void map_draw_weather_island(benchmark::State& state) {
  weather_island_run(state, map_draw_weather_indexed);
}
BENCHMARK(map_draw_weather_island)->Unit(benchmark::kMicrosecond);

// The code for processors without AVX2, and one band of the 16 weather rows a frame's worker
// draws.
void map_draw_weather_island_portable(benchmark::State& state) {
  weather_island_run(state, [](const weather_grid& weather, const indexed_ink& ink) {
    map_draw_weather_rows_with(weather_kernel::portable, weather, ink, 0, 128);
  });
}
BENCHMARK(map_draw_weather_island_portable)->Unit(benchmark::kMicrosecond);

void map_draw_weather_island_band(benchmark::State& state) {
  weather_island_run(state, [](const weather_grid& weather, const indexed_ink& ink) {
    map_draw_weather_rows(weather, ink, 48, 16);
  });
}
BENCHMARK(map_draw_weather_island_band)->Unit(benchmark::kMicrosecond);

void views_compose_meters(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return;
  }
  const view_buffers views = world_view_buffers(sim);
  for (auto _ : state) {
    views_compose(sim.w, views, sim.engine.view, compose_clock{0, 0}, refresh_meters, 0);
    benchmark::DoNotOptimize(views.meters[0]);
  }
  world_release(sim);
}
BENCHMARK(views_compose_meters)->Unit(benchmark::kMicrosecond);

void views_compose_brain(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, 22)) {
    state.SkipWithError("no island");
    return;
  }
  const view_buffers views = world_view_buffers(sim);
  for (auto _ : state) {
    views_compose(sim.w, views, sim.engine.view, compose_clock{0, 0}, refresh_brain, 0);
    benchmark::DoNotOptimize(views.brain[0]);
  }
  world_release(sim);
}
BENCHMARK(views_compose_brain)->Unit(benchmark::kMicrosecond);

// The worst case: every cell changed, so all 32768 are projected and drawn.
void brain_draw_full_cloud(benchmark::State& state) {
  std::vector<std::uint8_t> grid(brain_grid_bytes, 0);
  for (std::uint32_t i = 0; i < brain_cell_count; ++i) grid[i] = 255;
  std::vector<std::uint8_t> brain(8192, 255);
  std::int32_t spin = 0;
  for (auto _ : state) {
    brain_draw(grid.data(), 118, spin, 1234, pixel_pen_mono(brain.data()));
    spin = (spin + 2) & 255;
    benchmark::DoNotOptimize(brain[0]);
  }
}
BENCHMARK(brain_draw_full_cloud)->Unit(benchmark::kMicrosecond);

// The cloud alone, of `range(0)` distinct cells taken at random, by the portable code
// (`range(1)` 0) or the AVX2 one (1), spinning as brain_draw_being does; with `range(2)` 1 the
// cells are new each frame (64 sets in turn), as in a running world, where no branch predictor
// can learn them, and with 0 the same every frame (with every cell changed, both are the same).
void brain_draw_cloud_cells(benchmark::State& state) {
  const auto cells = static_cast<std::uint32_t>(state.range(0));
  const cloud_kernel kind = state.range(1) == 0 ? cloud_kernel::portable : cloud_kernel::avx2;
  if (!cloud_kernel_runs(kind)) {
    state.SkipWithError("kernel does not run here");
    return;
  }
  const std::uint32_t sets = state.range(2) == 0 ? 1 : 64;
  constexpr std::uint32_t rows_per_set = brain_cell_count / 32;
  std::vector<std::uint32_t> rows(std::size_t{sets} * rows_per_set, 0);
  std::uint32_t state_bits = 12345;
  for (std::uint32_t set = 0; set < sets; ++set) {
    std::uint32_t* set_rows = rows.data() + std::size_t{set} * rows_per_set;
    for (std::uint32_t placed = 0; placed < cells;) {
      state_bits = state_bits * 1103515245u + 12345u;
      const std::uint32_t cell = (state_bits >> 8) % brain_cell_count;
      if ((set_rows[cell / 32] >> (cell % 32) & 1) != 0) continue;
      set_rows[cell / 32] |= 1u << (cell % 32);
      ++placed;
    }
  }
  std::vector<std::uint8_t> brain(8192, 255);
  std::int32_t spin = 0;
  std::uint32_t set = 0;
  for (auto _ : state) {
    brain_cloud_cells_draw_with(kind, rows.data() + std::size_t{set} * rows_per_set, 0, 1024, 118,
                                spin, pixel_pen_mono(brain.data()));
    spin = (spin + 2) & 255;
    set = (set + 1) % sets;
    benchmark::DoNotOptimize(brain[0]);
  }
}
BENCHMARK(brain_draw_cloud_cells)
    ->ArgsProduct({{300, 1500, 32768}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// All four views with the weather, of `range(0)` beings, drawn on `range(1)` threads in all
// (1: the caller alone); with `after_cycle`, each frame after a cycle of the world on the same
// threads (not timed), as in a running world: the cycle's brain pass leaves the brains' bytes
// in the caches of the cores that stepped them, where a frame drawn after a frame finds its
// own.
void views_compose_run(benchmark::State& state, bool after_cycle) {
  simulation sim;
  if (!island_open(sim, static_cast<std::uint32_t>(state.range(0)))) {
    state.SkipWithError("no island");
    return;
  }
  const auto threads = static_cast<std::uint32_t>(state.range(1));
  brain_workers* workers = threads > 1 ? brain_workers_start(threads) : nullptr;
  sim.engine.workers = workers;
  const view_buffers views = world_view_buffers(sim);
  std::uint32_t time = 0;
  for (auto _ : state) {
    if (after_cycle) {
      state.PauseTiming();
      world_step(sim);
      state.ResumeTiming();
    }
    views_compose(sim.w, views, sim.engine.view, compose_clock{time, 0}, 15, 1, workers);
    time += 1;
    benchmark::DoNotOptimize(views.map[0]);
  }
  state.counters["beings"] = sim.w.number_beings;
  state.counters["threads"] = brain_workers_threads(workers);
  sim.engine.workers = nullptr;
  brain_workers_stop(workers);
  world_release(sim);
}

void views_compose_all(benchmark::State& state) {
  views_compose_run(state, false);
}
BENCHMARK(views_compose_all)->ArgsProduct({{22, 89}, {1, 4, 8}})->Unit(benchmark::kMicrosecond);

void views_compose_after_cycle(benchmark::State& state) {
  views_compose_run(state, true);
}
BENCHMARK(views_compose_after_cycle)
    ->ArgsProduct({{22, 89}, {1, 8}})
    ->Unit(benchmark::kMicrosecond);

// A frame with every view shown: one world cycle and the composition of the views it asks
// for (always the Brain, the rest whenever a being moved or a partner was sighted).
void world_frame_all_views(benchmark::State& state) {
  simulation sim;
  if (!island_open(sim, static_cast<std::uint32_t>(state.range(0)))) {
    state.SkipWithError("no island");
    return;
  }
  std::uint32_t time = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world_frame(sim, 0, 15, 1, 0, time));
    time += 1;
  }
  state.counters["beings_at_end"] = sim.w.number_beings;
  world_release(sim);
}
BENCHMARK(world_frame_all_views)->Arg(22)->Arg(89)->Unit(benchmark::kMicrosecond);

}  // namespace
