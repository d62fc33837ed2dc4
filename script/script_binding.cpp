/*
 * Connects compiled scripts to the world. script_install compiles a text against the built-in
 * names and gives the machine its reader and writer; script_run_being then seeds the stored values
 * from one being, executes, and copies four of them back. During execution the machine reaches the
 * world only through script_read_value and script_write_value, using the context pointer that is
 * set for the length of the run. Reads of world names take their arguments from stored values, so
 * a script sets test_x, select_being and the like before it reads a name that depends on them.
 */
#include "script/script_binding.h"

#include <cstring>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "beings/sight.h"
#include "core/fixed_math.h"
#include "core/random.h"
#include "land/land_query.h"
#include "land/landscape.h"
#include "script/script_compile.h"
#include "script/script_execute.h"

namespace {

// Position is meaning here: each text must stand at the index of its script_name value, since the
// compiler gets the names by row and the reader switches on the number.
constexpr const char* builtin_texts[script_entry_name + 1] = {
    "function",
    "run",
    "while",
    "if",
    "vector_x",
    "vector_y",
    "random",
    "water_level",
    "biology_area",
    "biology_height",
    "biology_water",
    "biology_moving_sun",
    "biology_total_sun",
    "biology_bush",
    "biology_grass",
    "biology_tree",
    "biology_insect",
    "biology_mouse",
    "biology_parrot",
    "biology_lizard",
    "biology_eagle",
    "biology_output",
    "hungry",
    "location_z",
    "test_z",
    "is_visible",
    "time",
    "date",
    "current_being",
    "number_beings",
    "location_x",
    "location_y",
    "state",
    "listen",
    "id_number",
    "date_of_birth",
    "weather",
    "brain_value",
    "vector_angle",
    "facing",
    "speed",
    "energy",
    "speak",
    "brain_x",
    "brain_y",
    "brain_z",
    "select_being",
    "test_x",
    "test_y",
    "biology_operator",
    "being",
};

// The table starts zeroed and strncpy copies at most script_name_bytes - 1 characters, so each
// name ends in a zero byte.
name_table builtin_table_make() {
  name_table table = {};
  for (std::int32_t i = 0; i <= script_entry_name; ++i)
    std::strncpy(table.rows[i], builtin_texts[i], script_name_bytes - 1);
  return table;
}

// Only for names from 38 up, as the index is not checked: test_x is 47 and lands in values[9]. It
// returns a reference, so the same call serves to read and to seed.
std::int32_t& stored(script_machine& machine, script_name name) {
  return machine.values[name - name_vector_angle];
}

bool in_range(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

// Guards the lookups that take a place from the script. Both ends count as inside, and a fresh run
// starts with both coordinates at 0, which passes.
std::int32_t test_location_check(script_machine& machine, diagnostics& report) {
  if (!in_range(stored(machine, name_test_x), 0, location_limit) ||
      !in_range(stored(machine, name_test_y), 0, location_limit))
    return report_error(report, "Test value(s) out of range");
  return 0;
}

// The brain cell the stored brain_x, brain_y and brain_z name; -1 after reporting.
std::int32_t brain_location(script_machine& machine, diagnostics& report) {
  const std::int32_t x = stored(machine, name_brain_x);
  const std::int32_t y = stored(machine, name_brain_y);
  const std::int32_t z = stored(machine, name_brain_z);
  if (!in_range(x, 0, 31) || !in_range(y, 0, 31) || !in_range(z, 0, 31))
    return report_error(report, "Brain location(s) out of range");
  // x runs fastest, then y, then z: (1, 2, 3) gives 1 + 64 + 3072 = 3137, and the highest cell is
  // 32767. The result is never negative, which leaves -1 free to mean failure.
  return x + 32 * y + 1024 * z;
}

// The value of a built-in name below 38 that needs the world.
std::int32_t world_value(script_machine& machine, diagnostics& report, world& w, std::uint8_t n,
                         std::int32_t& value) {
  being& running = w.beings[machine.current_being];
  const landscape& land = *w.land;
  switch (n) {
    case name_vector_x:
    case name_vector_y: {
      // a negative angle is taken mod 256, as a heading
      const std::uint32_t angle = static_cast<std::uint32_t>(stored(machine, name_vector_angle));
      // The shift drops the low five bits of the heading component before the script sees it.
      value = (n == name_vector_x ? heading_x(angle) : heading_y(angle)) >> 5;
      return 0;
    }
    case name_random:
      // Drawn from the running being's own seed, not from one shared by the world.
      value = random_next(running.seed);
      return 0;
    case name_water_level:
      value = water_line;
      return 0;
    case name_biology_output: {
      if (test_location_check(machine, report) != 0) return -1;
      // checked here, so that a real score of -1 on a steep slope is a value
      const std::int32_t op = stored(machine, name_biology_operator);
      if (!in_range(op, 0, static_cast<std::int32_t>(biology_operator_count) - 1))
        return report_error(report, "Operator out of range");
      // Dividing by 64 turns location units into map cells: a test_x of 130 looks at column 2.
      value = biology_value_at(report, land, *w.weather, stored(machine, name_test_x) / 64,
                               stored(machine, name_test_y) / 64, op);
      return 0;
    }
    case name_hungry:
      value = script_hungry_energy;
      return 0;
    case name_location_z:
      value = topography_height(land, running.location_x / 64, running.location_y / 64);
      return 0;
    case name_test_z:
      if (test_location_check(machine, report) != 0) return -1;
      value = topography_height(land, stored(machine, name_test_x) / 64,
                                stored(machine, name_test_y) / 64);
      return 0;
    case name_is_visible:
      if (test_location_check(machine, report) != 0) return -1;
      // Sight takes location units as they are, unlike the height and biology lookups, which take
      // map cells.
      value = line_of_sight(w, static_cast<std::uint32_t>(machine.current_being),
                            stored(machine, name_test_x), stored(machine, name_test_y));
      return 0;
    case name_time:
      value = land.time;
      return 0;
    case name_date:
      value = land.date;
      return 0;
    case name_current_being:
      value = machine.current_being;
      return 0;
    case name_number_beings:
      value = static_cast<std::int32_t>(w.number_beings);
      return 0;
    case name_location_x:
    case name_location_y:
    case name_state:
    case name_listen:
    case name_id_number:
    case name_date_of_birth: {
      // The script may store any number in select_being, so it is checked at each read, before it
      // indexes the beings. The negative test comes first because the cast would turn -1 into a
      // huge slot number.
      const std::int32_t selected = stored(machine, name_select_being);
      if (selected < 0 || static_cast<std::uint32_t>(selected) >= w.number_beings)
        return report_error(report, "Selected being out of range");
      const being& b = w.beings[selected];
      // Same order as the enum from name_location_x to name_date_of_birth. listen is 33, so it
      // picks entry 3, which is what the selected being speaks.
      const std::uint16_t fields[] = {b.location_x, b.location_y, b.state,
                                      b.speak,      b.id_number,  b.date_of_birth};
      value = fields[n - name_location_x];
      return 0;
    }
    case name_weather: {
      if (test_location_check(machine, report) != 0) return -1;
      const std::int32_t weather = weather_class_at(
          report, w.land, w.weather, stored(machine, name_test_x), stored(machine, name_test_y));
      // A negative class means the lookup failed; it is kept out of value so the script cannot
      // take it for weather.
      if (weather < 0) return -1;
      value = weather;
      return 0;
    }
    case name_brain_value: {
      const std::int32_t cell = brain_location(machine, report);
      if (cell < 0) return -1;
      value = brain_cell_read(w, static_cast<std::uint32_t>(machine.current_being),
                              static_cast<std::uint32_t>(cell));
      return 0;
    }
    default:
      return -1;
  }
}

std::int32_t limited(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

const name_table& script_builtin_names() {
  // Built on the first call and shared by later ones.
  static const name_table table = builtin_table_make();
  return table;
}

std::int32_t script_install(script_machine*& loaded, diagnostics& report, const std::uint8_t* text,
                            std::uint32_t length) {
  // The compile comes before the unload, but the old machine is released whichever way it went, so
  // a failed text leaves loaded null.
  script_machine* machine = script_compile(report, text, length, script_value_count,
                                           script_entry_name, script_builtin_names());
  // This also clears the registered names, hence the second registration below once the new
  // machine is known to be good.
  script_unload(loaded, report);
  if (machine == nullptr) return -1;
  // the compile registered the new machine's names for the trace
  run_log_register_names(report.log, &machine->names->rows[0][0]);
  loaded = machine;
  run_log_switch(report.log, run_log_mode::open);
  // The compiled machine knows nothing of the world; these two functions and the two limits tie it
  // to the names of this table.
  machine->writer = script_write_value;
  machine->reader = script_read_value;
  machine->readonly_limit = script_readonly_limit;
  machine->keyword_count = script_keyword_count;
  return 0;
}

void script_unload(script_machine*& loaded, diagnostics& report) {
  if (loaded == nullptr) return;
  script_release(loaded);
  loaded = nullptr;
  // The names registered at install lie inside the machine just released, so the log must stop
  // using them.
  run_log_register_names(report.log, nullptr);
}

// Sorts the token by how much it needs: numbers, biology constants and stored names come from the
// machine alone, and just the remaining names go on to the world.
std::int32_t script_read_value(script_machine& machine, diagnostics& report, std::uint8_t kind,
                               std::uint8_t index, std::int32_t& value) {
  if (kind == token_number) {
    value = machine.numbers[index];
    return 0;
  }
  if (kind != token_name) return -1;
  const std::int32_t n = index;
  if (n < machine.keyword_count) return -1;
  // These names are constants that serve as operator numbers: biology_grass is 14 and reads as 6,
  // ready to be stored in biology_operator.
  if (n >= name_biology_area && n <= name_biology_eagle) {
    value = n - name_biology_area;
    return 0;
  }
  if (n >= name_vector_angle) {
    // With 218 values the last name, 255, falls on entry 217; a machine with fewer values fails
    // here instead of reading past them.
    if (n - name_vector_angle >= machine.value_count) return -1;
    value = machine.values[n - name_vector_angle];
    return 0;
  }
  // The context is null outside script_run_being, so world names fail silently there.
  if (machine.context == nullptr) return -1;
  return world_value(machine, report, *static_cast<world*>(machine.context), index, value);
}

std::int32_t script_write_value(script_machine& machine, diagnostics& report, std::int32_t name,
                                std::int32_t value) {
  if (name == name_brain_value) {
    // The range is tested before the narrowing to a byte below, which would otherwise turn 256
    // into 0.
    if (!in_range(value, 0, 255)) return report_error(report, "Brain value out of range");
    const std::int32_t cell = brain_location(machine, report);
    if (cell < 0) return -1;
    if (machine.context == nullptr) return -1;
    brain_cell_write(*static_cast<world*>(machine.context),
                     static_cast<std::uint32_t>(machine.current_being),
                     static_cast<std::uint32_t>(cell), static_cast<std::uint8_t>(value));
    return 0;
  }
  // Stored values take any 32-bit number here; limits are applied when they are used as arguments
  // or copied back to the being.
  if (name >= name_vector_angle && name - name_vector_angle < machine.value_count) {
    machine.values[name - name_vector_angle] = value;
    return 0;
  }
  return -1;
}

std::int32_t script_run_being(script_machine* machine, world& w, std::uint32_t index) {
  if (machine == nullptr) return 0;
  machine->current_being = static_cast<std::int32_t>(index);
  // The reset must come before the seeding, or the being's values would be lost to it.
  script_reset(*machine);
  being& b = w.beings[index];
  stored(*machine, name_facing) = b.facing;
  stored(*machine, name_speed) = b.speed;
  stored(*machine, name_energy) = b.energy;
  stored(*machine, name_speak) = b.speak;
  // Selecting the being itself makes location_x, state and the other selected-being names describe
  // the runner until the script chooses another slot.
  stored(*machine, name_select_being) = static_cast<std::int32_t>(index);
  machine->context = &w;
  const std::int32_t result = script_execute(*machine, w.report);
  // Cleared before the result is looked at, so a failed run leaves no pointer to the world behind
  // either.
  machine->context = nullptr;
  // Leaving here keeps the being's facing, speed, energy and speak as they were before the run.
  if (result != 0) return -1;

  // Examples: 300 becomes 44, -1 becomes 254 and -256 becomes 255. Negating as unsigned keeps the
  // lowest 32-bit number from overflowing.
  const std::int32_t facing = stored(*machine, name_facing);
  // a negative facing counts back from 255, not from 256
  b.facing = static_cast<std::uint8_t>(
      facing >= 0 ? (facing & 255) : 255 - ((0u - static_cast<std::uint32_t>(facing)) & 255));
  // Values outside the limits are clamped, not wrapped: a speed of 50 becomes 39 and -3 becomes 0.
  // Clamping first also makes the narrowing casts here and below lossless.
  b.speed = static_cast<std::uint8_t>(limited(stored(*machine, name_speed), 0, script_speed_limit));
  b.energy =
      static_cast<std::uint16_t>(limited(stored(*machine, name_energy), 0, script_energy_limit));
  b.speak = static_cast<std::uint16_t>(limited(stored(*machine, name_speak), 0, 65535));
  return 0;
}
