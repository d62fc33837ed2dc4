#include "cli/bench_command.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "beings/being.h"
#include "beings/brain.h"
#include "beings/brain_workers.h"
#include "beings/control.h"
#include "beings/refresh_flags.h"
#include "bench/naive_brain.h"
#include "cli/brain_threads.h"
#include "cli/engine_errors.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "core/random.h"
#include "display/views.h"
#include "world/first_generation.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

constexpr std::uint32_t bench_seed = 20240601;
constexpr std::uint32_t usual_populations[] = {22, 89};

// A new world of the fixed seed with `beings` beings; exit_done, or the status to end with.
int world_fill(simulation& sim, std::uint32_t beings, bool first) {
  if (world_open(sim, first ? open_mode::start : open_mode::fresh, bench_seed) == nullptr) {
    message_print("cannot obtain the memory for a world");
    return exit_failed;
  }
  world& w = sim.w;
  // Births never fill the last slot.
  if (beings > w.max_beings - 1) {
    message_print("--beings " + std::to_string(beings) + ": a world here holds 1 to " +
                  std::to_string(w.max_beings - 1) + " beings");
    return exit_bad_arguments;
  }
  if (beings < w.number_beings) w.number_beings = beings;
  random_seed fill = {
      {static_cast<std::uint16_t>(bench_seed >> 16), static_cast<std::uint16_t>(bench_seed)}};
  if (first_generation_fill(w, fill, beings) < beings) {
    message_print("could not give birth to more than " + std::to_string(w.number_beings) +
                  " beings");
    return exit_failed;
  }
  return exit_done;
}

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
  return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// Seconds per being-cycle of the brain pass alone, over `cycles` passes.
double pass_time(simulation& sim, brain_workers* workers, std::uint64_t cycles) {
  world& w = sim.w;
  const auto start = bench_clock::now();
  for (std::uint64_t c = 0; c < cycles; ++c) brains_cycle(w, sim.engine.brain_mode, workers);
  return seconds_since(start) / (static_cast<double>(cycles) * w.number_beings);
}

// The same for the plain pass, on copies of the grids and seeds.
double naive_time(const simulation& sim, std::uint64_t cycles) {
  const world& w = sim.w;
  std::vector<std::uint8_t> grids(std::size_t{w.number_beings} * brain_grid_bytes);
  std::vector<random_seed> seeds(w.number_beings);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    brain_grid_copy_out(w, i, grids.data() + std::size_t{i} * brain_grid_bytes);
    seeds[i] = w.beings[i].seed;
  }
  const auto mode = static_cast<std::uint8_t>(sim.engine.brain_mode);
  const auto start = bench_clock::now();
  for (std::uint64_t c = 0; c < cycles; ++c) {
    naive_brains_cycle(w, mode, grids.data(), seeds.data());
  }
  return seconds_since(start) / (static_cast<double>(cycles) * w.number_beings);
}

// Seconds a frame takes to compose all four views, the weather shown, over `frames` frames,
// drawn on `workers` (none: one thread). With `cycle_seconds`, each frame follows a cycle of its
// own, as in a running world, and the cycles' mean goes there: a cycle leaves other bytes in
// the caches than a frame drawn after a frame finds.
double frame_time(simulation& sim, brain_workers* workers, std::uint64_t frames,
                  double* cycle_seconds = nullptr) {
  constexpr std::uint8_t all_views = refresh_meters | refresh_brain | refresh_terrain | refresh_map;
  brain_view_state view = brain_view_start;
  const view_buffers buffers = world_view_buffers(sim);
  double drawing = 0;
  double cycling = 0;
  for (std::uint64_t f = 0; f < frames; ++f) {
    if (cycle_seconds != nullptr) {
      const auto cycle_start = bench_clock::now();
      world_step(sim);
      cycling += seconds_since(cycle_start);
    }
    const auto frame_start = bench_clock::now();
    views_compose(sim.w, buffers, view, compose_clock{static_cast<std::uint32_t>(f), 0}, all_views,
                  1, workers);
    drawing += seconds_since(frame_start);
  }
  if (cycle_seconds != nullptr) *cycle_seconds = cycling / static_cast<double>(frames);
  return drawing / static_cast<double>(frames);
}

// The brain pass alone on the world as the cycles left it, on the workers and on one thread,
// the plain pass beside them, and the drawing of a frame against a whole cycle: frames one
// after another, and then each after a cycle of its own (which moves the world on).
void pass_figures(simulation& sim, brain_workers* workers, std::uint64_t cycles,
                  double cycle_seconds) {
  const double cell = brain_cell_count;
  const std::uint32_t threads = brain_workers_threads(workers);
  const double threaded = pass_time(sim, workers, cycles);
  const double alone = pass_time(sim, nullptr, cycles);
  const double naive = naive_time(sim, cycles / 20 > 2 ? cycles / 20 : 2);
  const std::uint64_t frames = cycles / 4 > 2 ? cycles / 4 : 2;
  const double frame = frame_time(sim, workers, frames);
  const double frame_alone = threads > 1 ? frame_time(sim, nullptr, frames) : frame;
  double turn_cycle = 0;
  const double frame_after = frame_time(sim, workers, frames, &turn_cycle);
  std::printf(
      "  brain pass, %u %s: %.0f being-cycles per second, %.3f ns per cell, %.1f x the "
      "plain pass\n",
      threads, threads == 1 ? "thread" : "threads", 1 / threaded, 1e9 * threaded / cell,
      naive / threaded);
  std::printf(
      "  brain pass, 1 thread: %.0f being-cycles per second, %.3f ns per cell, %.1f x the plain "
      "pass\n",
      1 / alone, 1e9 * alone / cell, naive / alone);
  std::printf("  plain pass: %.0f being-cycles per second, %.3f ns per cell\n", 1 / naive,
              1e9 * naive / cell);
  std::printf("  views_compose, all four views: %.3f ms a frame, %.2f of a cycle\n", 1e3 * frame,
              cycle_seconds > 0 ? frame / cycle_seconds : 0);
  if (threads > 1) std::printf("  views_compose on 1 thread: %.3f ms a frame\n", 1e3 * frame_alone);
  std::printf("  views_compose after each cycle: %.3f ms a frame, %.2f of a cycle\n",
              1e3 * frame_after, turn_cycle > 0 ? frame_after / turn_cycle : 0);
}

}  // namespace

int bench_command(const bench_options& options) {
  std::uint32_t single[] = {options.beings};
  const std::uint32_t* populations = options.beings == 0 ? usual_populations : single;
  std::size_t count = options.beings == 0 ? 2 : 1;

  simulation sim;
  if (world_open(sim, open_mode::start, bench_seed) == nullptr) {
    message_print("cannot obtain the memory for a world");
    return exit_failed;
  }
  brain_workers* workers = cli_brain_threads_start(sim, options.threads);
  std::printf(
      "brain pass on %u %s (%s kernel)\n", brain_workers_threads(workers),
      brain_workers_threads(workers) == 1 ? "thread" : "threads",
      workers != nullptr && workers->kernel == brain_kernel_kind::avx2 ? "AVX2" : "portable");
  // Opening a new world: the island, the weather and the first beings.
  constexpr int opens = 5;
  const auto open_start = bench_clock::now();
  for (int k = 0; k < opens; ++k) {
    world_open(sim, open_mode::fresh, bench_seed + static_cast<std::uint32_t>(k));
  }
  std::printf("world_open: %.2f ms\n", 1e3 * seconds_since(open_start) / opens);

  int status = exit_done;
  for (std::size_t k = 0; k < count && status == exit_done; ++k) {
    status = world_fill(sim, populations[k], false);
    if (status != exit_done) break;
    engine_errors_restart(sim.w.report);

    std::uint32_t steps_before = static_cast<std::uint32_t>(sim.engine.being_steps_sum);
    auto start = std::chrono::steady_clock::now();
    for (std::uint64_t cycle = 0; cycle < options.cycles; ++cycle) world_step(sim);
    auto stop = std::chrono::steady_clock::now();
    engine_errors_print(sim.w.report);

    // The being-cycles actually stepped: the population moves with deaths and births.
    std::uint32_t being_cycles =
        static_cast<std::uint32_t>(sim.engine.being_steps_sum) - steps_before;
    double seconds = std::chrono::duration<double>(stop - start).count();
    double rate = seconds > 0 ? being_cycles / seconds : 0;
    const std::uint32_t at_end = sim.w.number_beings;
    std::printf(
        "%u %s: %llu %s, %u being-cycles in %.3f s: %.0f being-cycles per second"
        " (%u %s at the end)\n",
        populations[k], populations[k] == 1 ? "being" : "beings",
        static_cast<unsigned long long>(options.cycles), options.cycles == 1 ? "cycle" : "cycles",
        being_cycles, seconds, rate, at_end, at_end == 1 ? "being" : "beings");
    pass_figures(sim, workers, options.cycles, seconds / static_cast<double>(options.cycles));
    std::fflush(stdout);
  }
  cli_brain_threads_stop(sim, workers);
  if (sim.engine.block != nullptr) world_release(sim);
  return status;
}
