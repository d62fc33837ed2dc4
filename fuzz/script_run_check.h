// What every script text must satisfy, whatever its bytes. The script fuzzer aborts on any
// outcome but the first three; the regression test runs the kept inputs through the same checks.
//   - refused (-1 from the loader): no script is left loaded.
//   - ran: every run succeeded, each being came back with its fields in range, and the world
//     kept its invariants (fuzz/world_invariants_check.h) after every cycle.
//   - dropped: a run failed after reporting, and the script is no longer loaded.
// Runs go for every being of a small world (the first four beings of a fresh seed) over three
// cycles of the clock, with the run log open for the first run as in the programs. Afterwards
// the world record, the clock, the being table, the brain cells the script wrote and the
// error list are put back as they were (a script can change nothing else), so a finding
// replays from its input alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "fuzz/world_invariants_check.h"
#include "land/landscape.h"
#include "script/script_binding.h"
#include "world/simulation.h"
#include "world/world_script.h"

enum script_run_outcome : std::uint8_t {
  script_refused = 0,
  script_ran,
  script_dropped,
  script_refused_but_loaded,  // the loader gave -1 and left a machine in place
  script_failed_silently,     // a run gave -1 without a message
  script_field_out_of_range,  // a being came back with speed or energy past its limit
  script_kept_after_failure,  // the failing machine stayed loaded
  script_broke_invariant,     // after a cycle of runs the world broke one of its invariants
};

inline const char* script_run_outcome_name(script_run_outcome outcome) {
  static const char* const names[] = {
      "refused",
      "ran",
      "dropped after a failed run",
      "refused but a script stayed loaded",
      "a run failed without a message",
      "a being's field left its range",
      "a failing script stayed loaded",
      "a cycle of runs broke a world invariant",
  };
  return names[outcome];
}

constexpr std::uint32_t script_fuzz_beings = 4;
constexpr int script_fuzz_cycles = 3;

struct script_world_baseline {
  world record;
  landscape land;                    // the clock, which the runs advance
  std::vector<std::uint8_t> beings;  // the whole being table
  std::vector<std::uint8_t> brains;  // the brain grids of the beings the runs are for
};

// A run log sink that takes every byte and keeps none.
inline run_log_sink script_log_discard() {
  return {nullptr, [](void*, const char*) { return true; }, [](void*, const char*, std::size_t) {},
          [](void*) {}};
}

// The brain cells the runs wrote, slot * 32768 + cell, so that only they are put back.
inline std::vector<std::uint32_t>& script_cells_written() {
  static std::vector<std::uint32_t> cells;
  return cells;
}

// The loaded machine's writer, noting each brain cell it is asked to write.
inline std::int32_t script_writer_noting(script_machine& machine, diagnostics& report,
                                         std::int32_t name, std::int32_t value) {
  if (name == name_brain_value) {
    const std::int32_t* v = machine.values - name_vector_angle;
    script_cells_written().push_back(
        static_cast<std::uint32_t>(machine.current_being) * brain_cell_count +
        static_cast<std::uint32_t>(v[name_brain_x] + 32 * v[name_brain_y] +
                                   1024 * v[name_brain_z]));
  }
  return script_write_value(machine, report, name, value);
}

// Keeps the first four beings of the open world, sets a sink for its run logs and takes the
// baseline.
inline script_world_baseline script_world_baseline_take(simulation& sim) {
  world& w = sim.w;
  if (w.number_beings > script_fuzz_beings) w.number_beings = script_fuzz_beings;
  w.selected_being = 0;
  run_log_sink_set(w.report.log, script_log_discard());
  script_world_baseline baseline;
  std::memcpy(&baseline.record, &w, sizeof(world));
  std::memcpy(&baseline.land, w.land, sizeof(landscape));
  const std::uint8_t* table = reinterpret_cast<const std::uint8_t*>(w.beings);
  baseline.beings.assign(table, table + w.max_beings * sizeof(being));
  baseline.brains.resize(static_cast<std::size_t>(w.number_beings) * brain_grid_bytes);
  for (std::uint32_t i = 0; i < w.number_beings; ++i)
    brain_grid_copy_out(w, i, baseline.brains.data() + i * brain_grid_bytes);
  return baseline;
}

inline void script_world_baseline_restore(simulation& sim, const script_world_baseline& baseline) {
  world& w = sim.w;
  std::memcpy(&w, &baseline.record, sizeof(world));
  std::memcpy(w.land, &baseline.land, sizeof(landscape));
  std::memcpy(w.beings, baseline.beings.data(), baseline.beings.size());
  // putting back a cell that was not written after all does no harm
  for (const std::uint32_t at : script_cells_written()) {
    const std::uint32_t slot = at / brain_cell_count;
    const std::uint32_t cell = at % brain_cell_count;
    if (slot < w.number_beings)
      brain_cell_write(w, slot, cell, baseline.brains[slot * brain_grid_bytes + cell]);
  }
  script_cells_written().clear();
}

namespace script_run_check_detail {

inline script_run_outcome runs_check(simulation& sim) {
  world& w = sim.w;
  std::vector<bool> seen;
  for (int cycle = 0; cycle < script_fuzz_cycles; ++cycle) {
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      const std::uint8_t reported = w.report.errors.error_count;
      if (script_run_being(sim.engine.loaded_script, w, i) != 0) {
        if (w.report.errors.error_count == reported) return script_failed_silently;
        script_unload(sim.engine.loaded_script, w.report);
        return sim.engine.loaded_script == nullptr ? script_dropped : script_kept_after_failure;
      }
      const being& b = w.beings[i];
      if (b.speed > script_speed_limit || b.energy > script_energy_limit)
        return script_field_out_of_range;
    }
    w.land->time = static_cast<std::uint16_t>((w.land->time + 1) % 1440);
    if (world_invariants_check(w, seen) != invariants_hold) return script_broke_invariant;
  }
  return script_ran;
}

}  // namespace script_run_check_detail

// Loads a copy of the bytes as a script and runs it as above; the world is back at the
// baseline and no script is loaded afterwards.
inline script_run_outcome script_run_check(simulation& sim, const std::uint8_t* data,
                                           std::size_t size,
                                           const script_world_baseline& baseline) {
  std::vector<std::uint8_t> text(data, data + size);
  const std::uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size);
  std::uint8_t no_byte = 0;  // an empty file still comes with bytes
  error_list_clear(sim.w.report);
  script_run_outcome outcome = script_refused;
  if (script_load(sim, text.empty() ? &no_byte : text.data(), length) != 0) {
    outcome = sim.engine.loaded_script == nullptr ? script_refused : script_refused_but_loaded;
  } else {
    sim.engine.loaded_script->writer = script_writer_noting;
    outcome = script_run_check_detail::runs_check(sim);
  }
  script_unload(sim.engine.loaded_script, sim.w.report);
  run_log_switch(sim.w.report.log, run_log_mode::close);
  script_world_baseline_restore(sim, baseline);
  error_list_clear(sim.w.report);
  return outcome;
}
