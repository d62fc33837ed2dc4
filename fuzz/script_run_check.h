// What every script text must satisfy, whatever its bytes. The script fuzzer aborts on any
// outcome but the first three; the regression test runs the kept inputs through the same checks.
//   - refused (-1 from the loader): no script is left loaded and a message was reported,
//     unless memory was refused.
//   - ran: every run succeeded, and each being came back with its fields in range.
//   - dropped: a run failed after reporting, and the script is no longer loaded.
// Runs go for every being of a small world (the first four beings of a fresh seed) over three
// cycles of the clock. Afterwards the world, the brains the script may write and the error
// list are put back as they were, so a finding replays from its input alone.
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
      "refused", "ran", "dropped after a failed run", "refused but a script stayed loaded",
      "a run failed without a message", "a being's field left its range",
      "a failing script stayed loaded",
  };
  return names[outcome];
}

constexpr std::uint32_t script_fuzz_beings = 4;
constexpr int script_fuzz_cycles = 3;

struct script_world_baseline {
  world record;
  std::vector<std::uint8_t> bytes;   // landscape_offset up to the end of the being table
  std::vector<std::uint8_t> brains;  // the brain grids of the beings the runs are for
};

inline std::size_t script_checked_bytes() {
  return being_table_offset - landscape_offset +
         static_cast<std::size_t>(the_world.max_beings) * sizeof(being);
}

// Keeps the first four beings of the open world and takes the baseline.
inline script_world_baseline script_world_baseline_take() {
  if (the_world.number_beings > script_fuzz_beings) the_world.number_beings = script_fuzz_beings;
  the_world.selected_being = 0;
  script_world_baseline baseline;
  std::memcpy(&baseline.record, &the_world, sizeof(world));
  const std::uint8_t* from = engine.world_block + landscape_offset;
  baseline.bytes.assign(from, from + script_checked_bytes());
  baseline.brains.resize(static_cast<std::size_t>(the_world.number_beings) * brain_grid_size);
  for (std::uint32_t i = 0; i < the_world.number_beings; ++i)
    brain_grid_copy_out(the_world, i, baseline.brains.data() + i * brain_grid_size);
  return baseline;
}

inline void script_world_baseline_restore(const script_world_baseline& baseline) {
  std::memcpy(&the_world, &baseline.record, sizeof(world));
  std::memcpy(engine.world_block + landscape_offset, baseline.bytes.data(), baseline.bytes.size());
  for (std::uint32_t i = 0; i < the_world.number_beings; ++i)
    for (std::uint32_t cell = 0; cell < brain_cell_count; ++cell)
      brain_cell_write(the_world, i, cell, baseline.brains[i * brain_grid_size + cell]);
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
    outcome = script_run_check_detail::runs_check();
  }
  diagnostics report{};
  script_unload(engine.loaded_script, report);
  run_log_switch(report.log, run_log_mode::close);
  script_world_baseline_restore(baseline);
  return outcome;
}
