// Arbitrary bytes opened as a saved world: a refused text must leave the world as it was, and
// an accepted one must save to a text that loads and saves to itself again, and run a few
// cycles keeping the world's invariants.
#include <cstdio>
#include <cstdlib>

#include "fuzz/world_load_check.h"
#include "world/world_open.h"

namespace {

// The world every input is loaded into: opened once, as the program does at start.
simulation fuzz_simulation;

const world_baseline& fuzz_world() {
  static const world_baseline baseline = [] {
    if (world_open(fuzz_simulation, open_mode::start, 0x5EED0001) == nullptr) {
      std::fprintf(stderr, "world_load: no world could be opened\n");
      std::abort();
    }
    return world_baseline_take(fuzz_simulation);
  }();
  return baseline;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  world_invariant_outcome broken = invariants_hold;
  const world_load_outcome outcome =
      world_load_check(fuzz_simulation, data, size, fuzz_world(), &broken);
  if (outcome != load_refused_unchanged && outcome != load_accepted_fixed_point) {
    std::fprintf(stderr, "world_load: %s", world_load_outcome_name(outcome));
    if (broken != invariants_hold) std::fprintf(stderr, ": %s", world_invariant_name(broken));
    std::fprintf(stderr, "\n");
    std::abort();
  }
  return 0;
}
