#include "shell/engine_pending.h"

#include "beings/refresh_flags.h"
#include "world/world_cycle.h"

std::uint8_t world_frame(simulation& sim, std::uint8_t flags, std::uint8_t mask,
                         std::uint8_t weather_shown, std::uint8_t paused, std::uint32_t time) {
  (void)weather_shown;
  if (paused == 0) flags |= world_step(sim);
  sim.engine.frame_time = time;
  if (time - sim.engine.period_start > 600) {
    sim.engine.period_start = time;
    sim.engine.being_steps_last = sim.engine.being_steps_sum;
    sim.engine.being_steps_sum = 0;
  }
  flags |= refresh_brain;
  if (sim.w.sighting_flag != 0) flags |= refresh_moving;
  return flags & mask;
}

void about_toggle(simulation& sim, const char*, const char*) {
  sim.engine.view.about_shown ^= 1;
}

std::int32_t script_load(simulation&, std::uint8_t*, std::uint32_t) {
  return -1;
}
