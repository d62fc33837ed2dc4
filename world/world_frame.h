// The frame: what a program does on every repaint. Runs a cycle unless paused, keeps the
// ten-second statistics period, chooses the views to recompose and composes them.
//   - time is in sixtieths of a second (the period is 600 of them); it may wrap.
//   - the Brain view is recomposed every frame; a sighting asks for the meters, the Terrain
//     and the Map as well; only the views in the visible mask are drawn.
#pragma once

#include <cstdint>

#include "display/views.h"
#include "world/simulation.h"

// The simulation's four view buffers in its block (all none before the first open).
view_buffers world_view_buffers(const simulation& sim);

// One frame: the refresh flags of the views it recomposed (a subset of `visible`). Pending
// `flags` come from the program's own events; weather_shown 1 draws the high-pressure
// stipple on the Map; paused non-zero leaves the world as it is. Before the first open
// nothing is drawn and the result is 0.
std::uint8_t world_frame(simulation& sim, std::uint8_t flags, std::uint8_t visible,
                         std::uint8_t weather_shown, std::uint8_t paused, std::uint32_t time);
