#include "core/world_cycle.h"

#include "beings/being.h"
#include "beings/being_birth.h"
#include "beings/being_cycle.h"
#include "beings/brain.h"
#include "core/world.h"
#include "core/world_block.h"
#include "land/topography.h"
#include "land/weather.h"

std::uint8_t world_step() {
  world& w = the_world;
  std::uint8_t result = refresh_meters;

  // The brains step first, on the state the previous cycle left.
  brains_cycle(w, engine.workers);
  weather_step(w.weather);
  weather_step(w.weather);
  land_clock_tick(w.land);
  beings_move(w);
  beings_remove_dead(w);
  w.sighting_flag = 0;

  // No being is left: ask for every view and count nothing.
  if (w.selected_being == -1) return refresh_all;

  engine.being_steps_sum = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(engine.being_steps_sum) + w.number_beings);

  // number_beings is read again at every step, so a child born during the pass is steered
  // later in this same pass.
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    if (being_awake(w, i) == 0) {
      w.beings[i].state = 0;
      continue;
    }
    // The built-in behaviour steers only while no script is loaded.
    if (engine.loaded_script == nullptr) being_steer(w, i);
    result |= refresh_moving;
  }
  return result | refresh_map;
}

void world_release() {
  world_block_release();
}
