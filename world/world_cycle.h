// One cycle of the simulation, one minute of world time, and the end of the world.
#pragma once

#include <cstdint>

#include "world/simulation.h"

// Runs one cycle; the refresh flags of the views it changed (255 when no being is left).
// Adds the beings it steps, the children born and the dead removed to the engine's counters.
std::uint8_t world_step(simulation& sim);

// Frees the block and the loaded script; nothing may use the world afterwards (the simulation
// may be opened again with open_mode::start).
void world_release(simulation& sim);
