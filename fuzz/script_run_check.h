// What every script text must satisfy, whatever its bytes. The script fuzzer aborts on any
// outcome but the first three; the regression test runs the kept inputs through the same checks.
//   - refused (-1 from the loader): no script is left loaded and a message was reported,
//     unless memory was refused.
//   - ran: every run succeeded, and each being came back with its fields in range.
//   - dropped: a run failed after reporting, and the script is no longer loaded.
// Runs go for every being of a small world (the first four beings of a fresh seed) over three
// cycles of the clock. Afterwards the world record, the clock, the being table, the brain
// cells the script wrote and the error list are put back as they were (a script can change
// nothing else), so a finding replays from its input alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "core/error_report.h"
#include "core/world.h"
#include "core/world_block.h"
#include "core/world_script.h"
#include "land/landscape.h"
#include "script/script_binding.h"

enum script_run_outcome : std::uint8_t {
  script_refused = 0,
  script_ran,
  script_dropped,
  script_refused_but_loaded,  // the loader gave -1 and left a machine in place
  script_failed_silently,     // a run gave -1 without a message
  script_field_out_of_range,  // a being came back with speed or energy past its limit
  script_kept_after_failure,  // the failing machine stayed loaded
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

// The brain cells the runs wrote, slot * 32768 + cell, so that only they are put back.
inline std::vector<std::uint32_t>& script_cells_written() {
  static std::vector<std::uint32_t> cells;
  return cells;
}

// The loaded machine's writer, noting each brain cell it is asked to write.
inline std::int32_t script_writer_noting(script_machine& machine, diagnostics& report,
                                         std::int32_t name, std::int32_t value) {
  if (name == name_brain_value)
    script_cells_written().push_back(
        static_cast<std::uint32_t>(machine.current_being) * brain_cell_count +
        static_cast<std::uint32_t>(machine.values[name_brain_x - name_vector_angle] +
                                   32 * machine.values[name_brain_y - name_vector_angle] +
                                   1024 * machine.values[name_brain_z - name_vector_angle]));
  return script_write_value(machine, report, name, value);
}

// Keeps the first four beings of the open world and takes the baseline.
inline script_world_baseline script_world_baseline_take() {
  if (the_world.number_beings > script_fuzz_beings) the_world.number_beings = script_fuzz_beings;
  the_world.selected_being = 0;
  script_world_baseline baseline;
  std::memcpy(&baseline.record, &the_world, sizeof(world));
  std::memcpy(&baseline.land, the_world.land, sizeof(landscape));
  const std::uint8_t* table = reinterpret_cast<const std::uint8_t*>(the_world.beings);
  baseline.beings.assign(table, table + the_world.max_beings * sizeof(being));
  baseline.brains.resize(static_cast<std::size_t>(the_world.number_beings) * brain_grid_size);
  for (std::uint32_t i = 0; i < the_world.number_beings; ++i)
    brain_grid_copy_out(the_world, i, baseline.brains.data() + i * brain_grid_size);
  return baseline;
}

inline void script_world_baseline_restore(const script_world_baseline& baseline) {
  std::memcpy(&the_world, &baseline.record, sizeof(world));
  std::memcpy(the_world.land, &baseline.land, sizeof(landscape));
  std::memcpy(the_world.beings, baseline.beings.data(), baseline.beings.size());
  // a written cell's index was checked before the write, so only valid ones are put back
  for (const std::uint32_t at : script_cells_written()) {
    const std::uint32_t slot = at / brain_cell_count;
    const std::uint32_t cell = at % brain_cell_count;
    if (slot < the_world.number_beings && cell < brain_cell_count)
      brain_cell_write(the_world, slot, cell, baseline.brains[slot * brain_grid_size + cell]);
  }
  script_cells_written().clear();
  report_error(nullptr);
}

namespace script_run_check_detail {

inline script_run_outcome runs_check() {
  diagnostics report{};
  for (int cycle = 0; cycle < script_fuzz_cycles; ++cycle) {
    for (std::uint32_t i = 0; i < the_world.number_beings; ++i) {
      const std::uint8_t reported = errors.error_count;
      if (script_run_being(engine.loaded_script, the_world, report, i) != 0) {
        if (errors.error_count == reported) return script_failed_silently;
        script_unload(engine.loaded_script, report);
        return engine.loaded_script == nullptr ? script_dropped : script_kept_after_failure;
      }
      const being& b = the_world.beings[i];
      if (b.speed > script_speed_limit || b.energy > script_energy_limit)
        return script_field_out_of_range;
    }
    the_world.land->time = static_cast<std::uint16_t>((the_world.land->time + 1) % 1440);
  }
  return script_ran;
}

}  // namespace script_run_check_detail

// Loads a copy of the bytes as a script and runs it as above; the world is back at the
// baseline and no script is loaded afterwards.
inline script_run_outcome script_run_check(const std::uint8_t* data, std::size_t size,
                                           const script_world_baseline& baseline) {
  std::vector<std::uint8_t> text(data, data + size);
  const std::uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size);
  std::uint8_t no_byte = 0;  // an empty file still comes with bytes
  report_error(nullptr);
  script_run_outcome outcome = script_refused;
  if (script_load(text.empty() ? &no_byte : text.data(), length) != 0) {
    outcome = engine.loaded_script == nullptr ? script_refused : script_refused_but_loaded;
  } else {
    engine.loaded_script->writer = script_writer_noting;
    outcome = script_run_check_detail::runs_check();
  }
  diagnostics report{};
  script_unload(engine.loaded_script, report);
  run_log_switch(report.log, run_log_mode::close);
  script_world_baseline_restore(baseline);
  return outcome;
}
