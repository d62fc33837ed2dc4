// The world record and the engine values beside it: one of each for the whole process.
//   - beings[0 .. number_beings - 1] are alive; births never fill the last slot.
//   - selected_being is -1 exactly when no being is left (after the dead are removed).
#pragma once

#include <cstdint>

struct landscape;
struct weather_grid;
struct being;
struct script_machine;
struct brain_workers;

struct world {
  landscape* land;
  weather_grid* weather;
  being* beings;
  std::uint32_t number_beings;
  std::uint32_t max_beings;  // fixed when the block is laid out
  std::uint32_t ratio_female;
  std::uint32_t ratio_male;
  std::int32_t selected_being;
  std::uint8_t sighting_flag;  // some being sighted a partner this cycle
};

struct engine_values {
  std::uint8_t* world_block = nullptr;  // none until the first open
  script_machine* loaded_script = nullptr;
  brain_workers* workers = nullptr;  // the program's threads for the brain pass; none: one
  std::uint8_t brain_mode = 3;       // how the brain pass forms its coefficients (brain_mode_set)
  std::uint32_t frame_time = 0;      // sixtieths of a second, from the latest frame
  std::int32_t being_steps_sum = 0;
  std::int32_t being_steps_last = 0;
  std::uint32_t period_start = 0;
  std::uint8_t about_shown = 0;        // the about text covers the Brain view until a click
  std::int32_t brain_view_tilt = 118;  // 0..255
  std::int32_t brain_view_spin = 0;    // 0..255
};

// The process's one world and its engine values.
extern world the_world;
extern engine_values engine;

struct sex_ratio {
  std::uint32_t female;
  std::uint32_t male;
};

// The reduced sex ratio as the latest move left it.
sex_ratio sex_ratio_query();
