// Opening a world: 2 at program start (obtain the block, then as 1, then erase the views and
// start the statistics), 1 a new world from the seed, 0 regrow the island of a saved world
// just read into the block, keeping its clock and beings.
#pragma once

#include <cstdint>

// The block; none when mode 2 could not obtain it, or when 0 or 1 finds none ("Land Unset").
std::uint8_t* world_open(std::uint8_t mode, std::uint32_t seed);
