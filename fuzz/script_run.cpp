// Arbitrary bytes loaded as a script and run for every being of a small world over a few
// cycles: the sanitizers watch the compiler, the interpreter and the binding, and the check
// watches the loader's and the cycle's promises.
#include <cstdio>
#include <cstdlib>

#include "fuzz/script_run_check.h"
#include "world/world_open.h"

namespace {

// The world every script runs in: opened once, as the program does at start.
simulation fuzz_simulation;

const script_world_baseline& fuzz_world() {
  static const script_world_baseline baseline = [] {
    if (world_open(fuzz_simulation, open_mode::start, 0x5EED0002) == nullptr) {
      std::fprintf(stderr, "script_run: no world could be opened\n");
      std::abort();
    }
    return script_world_baseline_take(fuzz_simulation);
  }();
  return baseline;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const script_world_baseline& baseline = fuzz_world();
  const script_run_outcome outcome = script_run_check(fuzz_simulation, data, size, baseline);
  if (outcome > script_dropped) {
    std::fprintf(stderr, "script_run: %s\n", script_run_outcome_name(outcome));
    std::abort();
  }
  return 0;
}
