// Opening a world: start at program start (obtain the block, then as fresh, then erase the
// views and start the statistics), fresh a new world from the seed, saved to regrow the island
// of a saved world just read into the block, keeping its clock and beings.
#pragma once

#include <cstdint>

#include "world/simulation.h"

enum class open_mode : std::uint8_t { saved = 0, fresh = 1, start = 2 };

// The block; none when start could not obtain it, or when saved or fresh finds none
// ("Land Unset"). The loaded script and the brain mode survive every open.
std::uint8_t* world_open(simulation& sim, open_mode mode, std::uint32_t seed);
