// One cycle of the simulation, one minute of world time, and the end of the world.
#pragma once

#include <cstdint>

// Runs one cycle; the refresh flags of the views it changed (255 when no being is left).
std::uint8_t world_step();

// Frees the block and the loaded script; nothing may use the world afterwards.
void world_release();
