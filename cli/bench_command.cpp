#include "cli/bench_command.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "beings/brain.h"
#include "beings/brain_workers.h"
#include "bench/naive_brain.h"
#include "cli/brain_threads.h"

#include "beings/being_birth.h"
#include "cli/engine_errors.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "core/random.h"
#include "core/world.h"
#include "core/world_cycle.h"
#include "core/world_open.h"

namespace {

constexpr std::uint32_t bench_seed = 20240601;
constexpr std::uint32_t usual_populations[] = {22, 89};

// A new world of the fixed seed with `beings` beings; exit_done, or the status to end with.
int world_fill(std::uint32_t beings, bool first) {
  if (world_open(first ? 2 : 1, bench_seed) == nullptr) {
    message_print("cannot obtain the memory for a world");
    return exit_failed;
  }
  world& w = the_world;
  // Births never fill the last slot.
  if (beings > w.max_beings - 1) {
    message_print("--beings " + std::to_string(beings) + ": a world here holds at most " +
                  std::to_string(w.max_beings - 1) + " beings");
    return exit_bad_arguments;
  }
  if (beings < w.number_beings) w.number_beings = beings;
  random_seed fill = {
      {static_cast<std::uint16_t>(bench_seed >> 16), static_cast<std::uint16_t>(bench_seed)}};
  while (w.number_beings < beings) {
    std::uint32_t before = w.number_beings;
    being_birth_first_generation(w, random_next(fill));
    if (w.number_beings == before) {
      message_print("could not give birth to more than " + std::to_string(before) + " beings");
      return exit_failed;
    }
  }
  return exit_done;
}

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
  return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// Seconds per being-cycle of the brain pass alone, over `cycles` passes.
double pass_time(brain_workers* workers, std::uint64_t cycles) {
  world& w = the_world;
  const auto start = bench_clock::now();
  for (std::uint64_t c = 0; c < cycles; ++c) brains_cycle(w, workers);
  return seconds_since(start) / (static_cast<double>(cycles) * w.number_beings);
}

// The same for the plain pass, on copies of the grids and seeds.
double naive_time(std::uint64_t cycles) {
  const world& w = the_world;
  std::vector<std::uint8_t> grids(std::size_t{w.number_beings} * brain_grid_size);
  std::vector<random_seed> seeds(w.number_beings);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    brain_grid_copy_out(w, i, grids.data() + std::size_t{i} * brain_grid_size);
    seeds[i] = w.beings[i].seed;
  }
  const auto start = bench_clock::now();
  for (std::uint64_t c = 0; c < cycles; ++c) {
    naive_brains_cycle(w, engine.brain_mode, grids.data(), seeds.data());
  }
  return seconds_since(start) / (static_cast<double>(cycles) * w.number_beings);
}

}  // namespace

int bench_command(const bench_options& options) {
  std::uint32_t single[] = {options.beings};
  const std::uint32_t* populations = options.beings == 0 ? usual_populations : single;
  std::size_t count = options.beings == 0 ? 2 : 1;

  if (world_open(2, bench_seed) == nullptr) {
    message_print("cannot obtain the memory for a world");
    return exit_failed;
  }
  brain_workers* workers = cli_brain_threads_start(options.threads);
  const std::uint32_t threads = brain_workers_threads(workers);
  std::printf(
      "brain pass on %u threads (%s kernel)\n", threads,
      workers != nullptr && workers->kernel == brain_kernel_kind::avx2 ? "AVX2" : "portable");
  // Opening a new world: the island, the weather and the first beings.
  constexpr int opens = 5;
  const auto open_start = bench_clock::now();
  for (int k = 0; k < opens; ++k) world_open(1, bench_seed + static_cast<std::uint32_t>(k));
  std::printf("world_open: %.2f ms\n", 1e3 * seconds_since(open_start) / opens);

  int status = exit_done;
  for (std::size_t k = 0; k < count && status == exit_done; ++k) {
    status = world_fill(populations[k], false);
    if (status != exit_done) break;
    engine_errors_restart();

    std::uint32_t steps_before = static_cast<std::uint32_t>(engine.being_steps_sum);
    auto start = bench_clock::now();
    for (std::uint64_t cycle = 0; cycle < options.cycles; ++cycle) world_step();
    double seconds = seconds_since(start);
    engine_errors_print();

    // The being-cycles actually stepped: the population moves with deaths and births.
    std::uint32_t being_cycles = static_cast<std::uint32_t>(engine.being_steps_sum) - steps_before;
    double rate = seconds > 0 ? being_cycles / seconds : 0;
    std::printf(
        "%u beings: %llu cycles, %u being-cycles in %.3f s: %.0f being-cycles per second"
        " (%u beings at the end)\n",
        populations[k], static_cast<unsigned long long>(options.cycles), being_cycles, seconds,
        rate, the_world.number_beings);

    // The brain pass alone, on the world as the cycles left it, then the plain pass beside it.
    const double cell = brain_cell_count;
    const double threaded = pass_time(workers, options.cycles);
    const double alone = pass_time(nullptr, options.cycles);
    const std::uint64_t naive_cycles = options.cycles / 20 > 2 ? options.cycles / 20 : 2;
    const double naive = naive_time(naive_cycles);
    std::printf(
        "  brain pass, %u threads: %.0f being-cycles per second, %.3f ns per cell, %.1f x the "
        "plain pass\n",
        threads, 1 / threaded, 1e9 * threaded / cell, naive / threaded);
    std::printf(
        "  brain pass, 1 thread: %.0f being-cycles per second, %.3f ns per cell, %.1f x the "
        "plain pass\n",
        1 / alone, 1e9 * alone / cell, naive / alone);
    std::printf("  plain pass: %.0f being-cycles per second, %.3f ns per cell\n", 1 / naive,
                1e9 * naive / cell);
    std::fflush(stdout);
  }
  cli_brain_threads_stop(workers);
  if (engine.world_block != nullptr) world_release();
  return status;
}
