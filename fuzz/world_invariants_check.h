// What every world must satisfy after every cycle, whatever it was opened or loaded from. The
// world fuzzer checks it after the cycles it runs on each accepted text; the soak test after
// every cycle of its long runs.
//   - the brain references of all max_beings slots, the dead ones' included, are a
//     permutation of the regions 0 .. max_beings - 1 (births and removals only exchange them);
//   - number_beings < max_beings (births never fill the last slot);
//   - selected_being is -1 exactly when no being is left, and otherwise names a live slot;
//   - every live being's speed is 0..39 and both its locations 0..16383. The loader takes a
//     saved being's values as they are written, so a hand-edited file can bring in a being
//     outside these ranges; callers that cycle such a world leave the range checks out.
#pragma once

#include <cstdint>
#include <vector>

#include "beings/being.h"
#include "beings/world_record.h"

enum world_invariant_outcome : std::uint8_t {
  invariants_hold = 0,
  invariant_brains_not_a_permutation,  // a region is held twice, or a reference is out of range
  invariant_table_full,                // number_beings reached max_beings
  invariant_selection_without_beings,  // no being is left but selected_being is not -1
  invariant_no_selection_with_beings,  // beings are left but selected_being is -1
  invariant_selection_out_of_range,    // selected_being names no live slot
  invariant_speed_out_of_range,        // a live being's speed is above 39
  invariant_location_out_of_range,     // a live being's location is above 16383
};

// The outcome's name, for messages.
inline const char* world_invariant_name(world_invariant_outcome outcome) {
  static const char* const names[] = {
      "the invariants hold",
      "the brain references are not a permutation of the regions",
      "number_beings is not below max_beings",
      "no being is left but a being is selected",
      "beings are left but none is selected",
      "the selected being is no live slot",
      "a being's speed is above 39",
      "a being's location is above 16383",
  };
  return names[outcome];
}

// The speed and location invariants alone, over the live beings.
inline world_invariant_outcome world_ranges_check(const world& w) {
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    if (b.speed > 39) return invariant_speed_out_of_range;
    if (b.location_x > location_limit || b.location_y > location_limit)
      return invariant_location_out_of_range;
  }
  return invariants_hold;
}

// The first invariant that fails, in the order above (the speed and location ones only with
// `ranges`); `seen` is scratch space kept by the caller, so that a check inside a cycle loop
// allocates nothing once it has grown.
inline world_invariant_outcome world_invariants_check(const world& w, std::vector<bool>& seen,
                                                      bool ranges = true) {
  seen.assign(w.max_beings, false);
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    const std::uint32_t region = w.beings[slot].brain;
    if (region >= w.max_beings || seen[region]) return invariant_brains_not_a_permutation;
    seen[region] = true;
  }
  if (w.number_beings >= w.max_beings) return invariant_table_full;
  if (w.number_beings == 0 && w.selected_being != -1) return invariant_selection_without_beings;
  if (w.number_beings != 0 && w.selected_being == -1) return invariant_no_selection_with_beings;
  if (w.selected_being != -1 &&
      (w.selected_being < 0 || static_cast<std::uint32_t>(w.selected_being) >= w.number_beings))
    return invariant_selection_out_of_range;
  return ranges ? world_ranges_check(w) : invariants_hold;
}
