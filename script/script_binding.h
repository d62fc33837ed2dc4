// The script's view of the simulation: the 51 built-in names, loading a compiled script into
// the world's slot, and one run for one awake being.
//   - a run sees the running being (slot current_being) and may change only it: facing,
//     speed, energy and speak are copied in before the run and back, within their limits,
//     after a successful one; brain cells written through brain_value stay written even when
//     the run fails later.
//   - other beings are read through select_being, places through test_x and test_y
//     (location units, 64 to a map cell).
//   - stored names (38 and on) live in the machine's values, entry index - 38, and are 0 at
//     the start of every run unless seeded from the being.
#pragma once

#include <cstdint>

#include "beings/world_record.h"
#include "script/script_machine.h"

// The built-in names by index.
enum script_name : std::uint8_t {
  name_function = 0,
  name_run,
  name_while,
  name_if,
  name_vector_x,
  name_vector_y,
  name_random,
  name_water_level,
  name_biology_area,  // 8..20: the biology operator numbers 0..12
  name_biology_eagle = 20,
  name_biology_output,
  name_hungry,
  name_location_z,
  name_test_z,
  name_is_visible,
  name_time,
  name_date,
  name_current_being,
  name_number_beings,
  name_location_x,
  name_location_y,
  name_state,
  name_listen,
  name_id_number,
  name_date_of_birth,
  name_weather,
  name_brain_value,
  name_vector_angle,  // the first stored name
  name_facing,
  name_speed,
  name_energy,
  name_speak,
  name_brain_x,
  name_brain_y,
  name_brain_z,
  name_select_being,
  name_test_x,
  name_test_y,
  name_biology_operator,
  name_being,  // the entry function
};

constexpr std::uint8_t script_value_count = 218;  // one for each name from 38 to 255
constexpr std::int32_t script_entry_name = name_being;
constexpr std::int32_t script_readonly_limit = name_weather;
constexpr std::int32_t script_keyword_count = 4;
constexpr std::int32_t script_hungry_energy = 1280;
constexpr std::int32_t script_energy_limit = 3840;
constexpr std::int32_t script_speed_limit = 39;

// Rows 0..50 hold the built-in names, function to being; the rest are zero.
const name_table& script_builtin_names();

// Compiles the stripped text and puts the machine in `loaded`, releasing the one there. A text
// that fails to compile leaves none loaded. On success a new run log opens for the first run's
// trace. 0, or -1 (reported, except when memory was refused).
std::int32_t script_install(script_machine*& loaded, diagnostics& report, const std::uint8_t* text,
                            std::uint32_t length);

// Releases the loaded machine, if any, and the run log forgets its names.
void script_unload(script_machine*& loaded, diagnostics& report);

// The machine's reader: a number token's value, or a built-in or stored name's (the world
// names need a run in progress); -1 for keywords and other tokens (silently), or after
// reporting a failed check.
std::int32_t script_read_value(script_machine& machine, diagnostics& report, std::uint8_t kind,
                               std::uint8_t index, std::int32_t& value);

// The machine's writer: stores a stored name, or writes the running being's brain cell for
// brain_value; -1 silently for any other name, or after reporting a failed check.
std::int32_t script_write_value(script_machine& machine, diagnostics& report, std::int32_t name,
                                std::int32_t value);

// Runs the script for the being in slot `index`, reporting into w.report: 0 (also with no
// machine), or -1 after reporting, with nothing copied back.
std::int32_t script_run_being(script_machine* machine, world& w, std::uint32_t index);
