// The brain pass written the plain way, as the yardstick for the engine's pass: one brain at a
// time, every neighbour index taken mod 32768, the cell before re-read from memory. The
// benchmarks time it beside the engine's pass, and the tests hold the engine's bytes to it.
#pragma once

#include <cstdint>

#include "beings/world_record.h"
#include "core/random.h"

// One step of the rule over a plain 65536-byte grid (current half, then previous half).
void naive_brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2);

// The brain pass over the live beings of `w` with brain mode `mode`, on plain copies: grids
// holds number_beings grids of 65536 bytes in slot order, seeds each slot's seed. Reads the
// world only (triples, waking); advances the seeds and steps the grids as the pass would.
void naive_brains_cycle(const world& w, std::uint8_t mode, std::uint8_t* grids, random_seed* seeds);
