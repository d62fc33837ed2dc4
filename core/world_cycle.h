// One cycle of the simulation, one minute of world time, and the end of the world.
#pragma once

#include <cstdint>

// Runs one cycle; the refresh flags of the views it changed (255 when no being is left).
std::uint8_t world_step();

// Frees the block; nothing may use the world afterwards. No script can be loaded yet, so there
// is none to release.
void world_release();
