// The being cycle: waking, moving and paying for slopes, steering toward partners and land.
#pragma once

#include <cstdint>

#include "beings/being.h"
#include "core/world.h"

// 0 asleep, 1 awake at night, 2 awake by day or in water. Reads only.
std::int32_t being_awake(const world& w, std::uint32_t index);

// Moves every being, charges energy for slopes and old age, recomputes the sex ratio.
void beings_move(world& w);

// The built-in behaviour of awake being `index`; may set sighting_flag and give birth.
void being_steer(world& w, std::uint32_t index);

// mode 0 turns to facing - amount; 1 moves amount along the facing (negative: backward); 2 steps
// 100 units along an axis, amount 0 south, 1 north, 2 east, 3 west. Only location or facing.
void being_nudge(being& b, std::int32_t amount, std::int32_t mode);
