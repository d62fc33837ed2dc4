/*
 * Builds the world in order: open, fill, then select slot 0.
 */
#include "bench/bench_world.h"

#include "core/random.h"
#include "world/first_generation.h"
#include "world/world_cycle.h"

const char* bench_world_open(simulation& sim, std::uint32_t beings) {
  if (world_open(sim, open_mode::start, 4242) == nullptr) return "no world block";
  random_seed fill = {{1, 4242}};
  // Any count other than the one asked for is a failure, even a partial fill.
  if (first_generation_fill(sim.w, fill, beings) != beings) {
    world_release(sim);
    return "the table did not fill";
  }
  sim.w.selected_being = 0;
  return nullptr;
}
