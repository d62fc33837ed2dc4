#include "shell/engine_pending.h"

#include "core/world.h"
#include "core/world_block.h"
#include "core/world_cycle.h"

std::uint8_t world_frame(std::uint8_t flags, std::uint8_t mask, std::uint8_t weather_shown,
                         std::uint8_t paused, std::uint32_t time) {
  (void)weather_shown;
  if (paused == 0) flags |= world_step();
  engine.frame_time = time;
  if (time - engine.period_start > 600) {
    engine.period_start = time;
    engine.being_steps_last = engine.being_steps_sum;
    engine.being_steps_sum = 0;
  }
  flags |= refresh_brain;
  if (the_world.sighting_flag != 0) flags |= refresh_moving;
  return flags & mask;
}

void about_toggle(const char*, const char*) {
  engine.about_shown ^= 1;
}

std::int32_t script_load(std::uint8_t*, std::uint32_t) {
  return -1;
}
