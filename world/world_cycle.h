// One cycle of the simulation, one minute of world time, and the end of the world.
#pragma once

#include <cstdint>

#include "world/simulation.h"

// Runs one cycle; the refresh flags of the views it changed (255 when no being is left).
// Adds the beings it steps, the children born and the dead removed to the engine's counters.
std::uint8_t world_step(simulation& sim);

// The cycle's last step on its own: each being in slot order, children born in this pass
// included, is run by the loaded script or else steered while awake, or gets state 0 while
// asleep; a script whose run fails is released at that being.
// refresh_moving when some being was awake, else 0; adds the children born to the births.
std::uint8_t world_steer_pass(simulation& sim);

// Frees the block and the loaded script; nothing may use the world afterwards (the simulation
// may be opened again with open_mode::start).
void world_release(simulation& sim);
