#include "cli/bench_command.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/engine_errors.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "core/random.h"
#include "world/first_generation.h"
#include "world/world_cycle.h"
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

}  // namespace

int bench_command(const bench_options& options) {
  std::uint32_t single[] = {options.beings};
  const std::uint32_t* populations = options.beings == 0 ? usual_populations : single;
  std::size_t count = options.beings == 0 ? 2 : 1;

  simulation sim;
  int status = exit_done;
  bool first = true;
  for (std::size_t k = 0; k < count && status == exit_done; ++k) {
    status = world_fill(sim, populations[k], first);
    first = false;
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
    std::fflush(stdout);
  }
  if (sim.engine.block != nullptr) world_release(sim);
  return status;
}
