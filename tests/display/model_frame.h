// What world_frame does besides composing, done by hand on a twin simulation, so that a test
// can draw the twin's frame with the slow model and hold the engine's frame against it.
#pragma once

#include <cstdint>

#include "world/simulation.h"
#include "world/world_cycle.h"

// One frame of the twin: the cycle unless paused, the ten-second period of 600 time units,
// and the refresh flags the frame draws (the Brain always, the rest on a sighting, within
// `visible`), from the pending `flags`.
inline std::uint8_t model_frame_flags(simulation& twin, std::uint8_t flags, std::uint8_t visible,
                                      std::uint8_t paused, std::uint32_t time) {
  if (paused == 0) flags |= world_step(twin);
  twin.engine.frame_time = time;
  if (time - twin.engine.period_start > 600) {
    twin.engine.period_start = time;
    twin.engine.being_steps_last = twin.engine.being_steps_sum;
    twin.engine.being_steps_sum = 0;
  }
  flags |= 2;
  if (twin.w.sighting_flag) flags |= 13;
  return static_cast<std::uint8_t>(flags & visible);
}
