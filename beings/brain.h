// The brains: a 32 x 32 x 32 cube of byte cells per being and a copy of its previous state,
// stepped once a cycle by a second-order rule. Every access from outside the brain pass goes
// through beings/brain_cells.h, so the storage layout can change behind it.
//   - cell (x, y, z) is index x + 32 * y + 1024 * z of the current half; the previous half
//     follows at 32768 + index.
#pragma once

#include <cstdint>

#include "core/world.h"

constexpr std::uint32_t brain_cells = 32768;

// One step of the rule over all cells, in place in index order.
void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2);

// The brain pass over all beings.
void brains_cycle(world& w);

void brain_mode_set(std::uint8_t value);
