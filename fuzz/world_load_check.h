// What every saved-world text must satisfy, whatever its bytes. The world fuzzer aborts on any
// outcome but the first two; the regression test runs the kept inputs through the same checks.
//   - refused (-1): the world record and every byte from the landscape to the end of the being
//     table (island and weather included) are exactly as before.
//   - accepted (0): loading touched only the saved part of the world (the landscape's first 10
//     bytes, the first 30 bytes of slots 0 .. number_beings - 1, number_beings); the island
//     regrows with world_open(sim, open_mode::saved, 0); the world saves; and that text loads again
//     and saves to the very same text; then the world runs world_load_cycles cycles, and the
//     invariants of fuzz/world_invariants_check.h hold after each (the range ones only when the
//     text's beings were in range to begin with: the loader takes values as they are written).
// After an accepted text the world is put back as it was when the baseline was taken, so every
// text is checked against the same world and a finding replays from its input alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "core/error_report.h"
#include "files/world_file.h"
#include "fuzz/world_invariants_check.h"
#include "land/landscape.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

enum world_load_outcome : std::uint8_t {
  load_refused_unchanged = 0,
  load_accepted_fixed_point,
  load_refused_changed_world,  // a refused text left something of itself in the world
  load_touched_unsaved_part,   // an accepted text changed more than the saved part
  load_too_many_beings,        // accepted with number_beings not below max_beings
  load_regrow_failed,          // world_open(saved) gave none after an accepted text
  load_save_failed,            // the loaded world could not be saved
  load_resave_refused,         // the saved text was refused when loaded again
  load_resave_differs,         // saving the reloaded world gave another text
  load_cycle_broke_invariant,  // a cycle of the accepted world left an invariant broken
};

// The cycles an accepted world runs: enough for births, deaths and moves to reach the table.
constexpr std::uint32_t world_load_cycles = 3;

// The outcome's name, for messages.
inline const char* world_load_outcome_name(world_load_outcome outcome) {
  static const char* const names[] = {
      "refused, world unchanged",
      "accepted, save and load agree",
      "refused but the world changed",
      "accepted but more than the saved part changed",
      "accepted with a full being table",
      "accepted but the island did not regrow",
      "accepted but the world could not be saved",
      "accepted but its saved text was refused",
      "accepted but saving again gave another text",
      "accepted but a cycle broke an invariant",
  };
  return names[outcome];
}

// The world as the checks expect to find it before each text.
struct world_baseline {
  world record;
  std::vector<std::uint8_t> bytes;  // landscape_offset up to the end of the being table
};

// The bytes from the landscape record to the end of the being table: landscape, island,
// weather and every slot, one contiguous stretch of the block.
inline std::size_t world_checked_bytes(const world& w) {
  return being_table_offset - landscape_offset +
         static_cast<std::size_t>(w.max_beings) * sizeof(being);
}

// The record's layout and contents, field by field; the diagnostics are not the world.
inline bool world_record_same(const world& a, const world& b) {
  return a.land == b.land && a.weather == b.weather && a.beings == b.beings &&
         a.number_beings == b.number_beings && a.max_beings == b.max_beings &&
         a.ratio_female == b.ratio_female && a.ratio_male == b.ratio_male &&
         a.selected_being == b.selected_being && a.sighting_flag == b.sighting_flag &&
         a.brain_store == b.brain_store;
}

inline world_baseline world_baseline_take(const simulation& sim) {
  world_baseline baseline;
  baseline.record = sim.w;
  const std::uint8_t* from = sim.engine.block + landscape_offset;
  baseline.bytes.assign(from, from + world_checked_bytes(sim.w));
  return baseline;
}

inline bool world_matches_baseline(const simulation& sim, const world_baseline& baseline) {
  return world_record_same(baseline.record, sim.w) &&
         std::memcmp(baseline.bytes.data(), sim.engine.block + landscape_offset,
                     baseline.bytes.size()) == 0;
}

inline void world_baseline_restore(simulation& sim, const world_baseline& baseline) {
  const diagnostics kept = sim.w.report;
  sim.w = baseline.record;
  sim.w.report = kept;
  std::memcpy(sim.engine.block + landscape_offset, baseline.bytes.data(), baseline.bytes.size());
  error_list_clear(sim.w.report);
}

namespace world_load_check_detail {

// After an accepted load, before the island regrows: everything but the saved part is as the
// baseline has it.
inline bool only_saved_part_changed(const simulation& sim, const world_baseline& baseline) {
  const world& w = sim.w;
  world expected = baseline.record;
  expected.number_beings = w.number_beings;
  if (!world_record_same(expected, w)) return false;
  const std::uint8_t* now = sim.engine.block + landscape_offset;
  const std::uint8_t* before = baseline.bytes.data();
  const std::size_t land_saved = 10;
  const std::size_t table_start = being_table_offset - landscape_offset;
  if (std::memcmp(now + land_saved, before + land_saved, table_start - land_saved) != 0)
    return false;
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot) {
    const std::size_t at = table_start + static_cast<std::size_t>(slot) * sizeof(being);
    const std::size_t kept = slot < w.number_beings ? being_saved_bytes : 0;
    if (std::memcmp(now + at + kept, before + at + kept, sizeof(being) - kept) != 0) return false;
  }
  return true;
}

// Saves the running world into text; false when the save gives none.
inline bool world_save_into(const simulation& sim, std::vector<std::uint8_t>& text) {
  text_output saved = world_save_text(sim.w);
  if (saved.bytes == nullptr) return false;
  text.assign(saved.bytes, saved.bytes + saved.length);
  text_output_free(saved);
  return true;
}

// Runs the accepted world's cycles; the first broken invariant, or invariants_hold.
inline world_invariant_outcome cycles_check(simulation& sim) {
  std::vector<bool> seen;
  // the loaded beings' values are the file's; only a text in range must stay in range
  const bool ranges = world_ranges_check(sim.w) == invariants_hold;
  for (std::uint32_t cycle = 0; cycle < world_load_cycles; ++cycle) {
    world_step(sim);
    const world_invariant_outcome outcome = world_invariants_check(sim.w, seen, ranges);
    if (outcome != invariants_hold) return outcome;
  }
  return invariants_hold;
}

inline world_load_outcome accepted_text_check(simulation& sim, const world_baseline& baseline,
                                              world_invariant_outcome* broken) {
  if (sim.w.number_beings >= sim.w.max_beings) return load_too_many_beings;
  if (!only_saved_part_changed(sim, baseline)) return load_touched_unsaved_part;
  if (world_open(sim, open_mode::saved, 0) == nullptr) return load_regrow_failed;
  std::vector<std::uint8_t> first;
  if (!world_save_into(sim, first)) return load_save_failed;
  // loading strips its bytes in place, so it gets a copy of the text it must reproduce
  std::vector<std::uint8_t> reloaded(first);
  if (world_load_text(sim.w, reloaded.data(), static_cast<std::uint32_t>(reloaded.size())) != 0)
    return load_resave_refused;
  std::vector<std::uint8_t> second;
  if (!world_save_into(sim, second)) return load_save_failed;
  if (first != second) return load_resave_differs;
  const world_invariant_outcome cycled = cycles_check(sim);
  if (broken != nullptr) *broken = cycled;
  return cycled == invariants_hold ? load_accepted_fixed_point : load_cycle_broke_invariant;
}

}  // namespace world_load_check_detail

// Loads a copy of the bytes (the loader strips in place, and the input may be read-only) into
// the running world and checks the outcome as above. The world is back at the baseline after
// (its brains aside: every accepted text starts them from zero again). The invariant a cycle
// broke goes into `broken` when one is given.
inline world_load_outcome world_load_check(simulation& sim, const std::uint8_t* data,
                                           std::size_t size, const world_baseline& baseline,
                                           world_invariant_outcome* broken = nullptr) {
  std::vector<std::uint8_t> text(data, data + size);
  // the loader takes a 32-bit length; a longer text is cut, as a caller would have to
  const std::uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size);
  std::uint8_t no_byte = 0;  // an empty text still comes with bytes, as an empty file's would
  error_list_clear(sim.w.report);
  if (world_load_text(sim.w, text.empty() ? &no_byte : text.data(), length) != 0) {
    const bool unchanged = world_matches_baseline(sim, baseline);
    if (!unchanged) world_baseline_restore(sim, baseline);
    error_list_clear(sim.w.report);
    return unchanged ? load_refused_unchanged : load_refused_changed_world;
  }
  const world_load_outcome outcome =
      world_load_check_detail::accepted_text_check(sim, baseline, broken);
  world_baseline_restore(sim, baseline);
  return outcome;
}
