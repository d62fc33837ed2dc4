#include "world/world_cycle.h"

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/being_table.h"
#include "beings/brain.h"
#include "beings/partner_pass.h"
#include "land/weather.h"
#include "land/world_clock.h"
#include "script/script_binding.h"
#include "world/world_block.h"

std::uint8_t world_steer_pass(simulation& sim) {
  world& w = sim.w;
  std::uint8_t result = 0;
  // number_beings is read again at every step, so a child born during the pass is steered
  // later in this same pass. Only births add beings here.
  const std::uint32_t before_steering = w.number_beings;
  // Without a script nothing moves or turns a being before its own steering, so every search
  // is made at once, on the workers; a script may change its being, so it keeps the plain
  // search, and so do the beings after a script dropped in this pass.
  const bool searched_ahead = sim.engine.loaded_script == nullptr;
  if (searched_ahead) partners_find(w, sim.engine.workers, sim.engine.partners, being_slots_most);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    if (being_awake(w, i) == 0) {
      w.beings[i].state = 0;
      continue;
    }
    // A failing script is dropped at the first being whose run fails; that being and every
    // later one are steered by the built-in behaviour, in this cycle and after.
    if (script_run_being(sim.engine.loaded_script, w, i) != 0)
      script_unload(sim.engine.loaded_script, w.report);
    if (sim.engine.loaded_script == nullptr) {
      // A child born in this pass was not there to be searched for.
      const bool found = searched_ahead && i < before_steering && i < being_slots_most;
      being_steer_from(w, i, found ? sim.engine.partners[i] : partner_search_start);
    }
    result |= refresh_moving;
  }
  sim.engine.births += w.number_beings - before_steering;
  return result;
}

namespace {

void weather_steps(void* context) {
  world& w = *static_cast<world*>(context);
  weather_step(w.report, w.weather);
  weather_step(w.report, w.weather);
}

}  // namespace

std::uint8_t world_step(simulation& sim) {
  world& w = sim.w;
  engine_values& engine = sim.engine;

  // The brains step first, on the state the previous cycle left. The weather's two steps touch
  // only the weather grid and the error list, which the pass never reads or writes, so the
  // calling thread runs them while the workers step the brains.
  brains_cycle(w, engine.brain_mode, engine.workers, {weather_steps, &w});
  land_clock_tick(w.report, w.land);
  beings_move(w);
  engine.deaths += beings_remove_dead(w);
  w.sighting_flag = 0;

  // No being is left: ask for every view and count nothing.
  if (w.selected_being == -1) return refresh_all;

  engine.being_steps_sum = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(engine.being_steps_sum) + w.number_beings);
  return refresh_meters | world_steer_pass(sim) | refresh_map;
}

void world_release(simulation& sim) {
  world_block_release(sim);
  script_unload(sim.engine.loaded_script, sim.w.report);
}
