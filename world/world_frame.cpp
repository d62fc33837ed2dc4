/*
 * Drives one repaint: the cycle's refresh flags join the pending ones, the statistics period
 * closes when due, and the flags left after masking go both to the composer and back to the
 * caller.
 */
#include "world/world_frame.h"

#include "world/world_block.h"
#include "world/world_cycle.h"

namespace {

// More than this must pass: a gap of 600 keeps the period open, 601 closes it.
constexpr std::uint32_t statistics_period = 600;

}  // namespace

view_buffers world_view_buffers(const simulation& sim) {
  if (sim.engine.block == nullptr) return {nullptr, nullptr, nullptr, nullptr};
  return {view_buffer_at(sim, view_meters), view_buffer_at(sim, view_brain),
          view_buffer_at(sim, view_terrain), view_buffer_at(sim, view_map)};
}

std::uint8_t world_frame(simulation& sim, std::uint8_t flags, std::uint8_t visible,
                         std::uint8_t weather_shown, std::uint8_t paused, std::uint32_t time) {
  if (sim.engine.block == nullptr) return 0;
  engine_values& engine = sim.engine;
  if (paused == 0) flags |= world_step(sim);
  engine.frame_time = time;
  // Unsigned: a clock that went back reads as a long gap and starts a new period too.
  if (time - engine.period_start > statistics_period) {
    engine.period_start = time;
    // The sum is kept before it is cleared, and it already includes the cycle run above.
    engine.being_steps_last = engine.being_steps_sum;
    engine.being_steps_sum = 0;
  }
  flags |= refresh_brain;
  if (sim.w.sighting_flag != 0) flags |= refresh_moving;
  // Masking comes last, so the flags added above cannot bring in a view that is not visible.
  flags &= visible;
  views_compose(sim.w, world_view_buffers(sim), engine.view,
                compose_clock{engine.frame_time, engine.being_steps_last}, flags, weather_shown,
                engine.workers);
  return flags;
}
