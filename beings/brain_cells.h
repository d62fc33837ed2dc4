// The one way into brain cells from outside the brain pass (scripts, views, names, dumps,
// clearing, tests). Callers name a being's slot and a cell index; where the cells live is this
// file's business, so a faster layout of the brains changes only here and in the pass.
//   - cell (x, y, z) is index x + 32 * y + 1024 * z, 0..32767, of the current half;
//     the previous half holds the value each cell had before the last step.
#pragma once

#include <cstdint>

#include "beings/world_record.h"

constexpr std::uint32_t brain_grid_bytes = 65536;                 // both halves
constexpr std::uint32_t brain_cell_count = brain_grid_bytes / 2;  // the current half
constexpr std::uint32_t brain_grid_size = brain_grid_bytes;

// Current-half cell `index` (0..32767) of the being in `slot`.
std::uint8_t brain_cell_read(const world& w, std::uint32_t slot, std::uint32_t index);
void brain_cell_write(world& w, std::uint32_t slot, std::uint32_t index, std::uint8_t value);

// The being's whole grid, 65536 bytes into `out`: current half, then previous half.
void brain_grid_copy_out(const world& w, std::uint32_t slot, std::uint8_t* out);

// The being's whole grid from `in`, 65536 bytes: current half, then previous half.
void brain_grid_copy_in(world& w, std::uint32_t slot, const std::uint8_t* in);

// Every brain region becomes zero, whichever slots hold them; being records are not touched.
void brains_clear(world& w);

// FNV-1a (64-bit) over every region of the store in region order, continuing from `hash`: a
// fingerprint of all brains, the unused slots' included, for checks that a run is exact.
std::uint64_t brain_store_hash(const world& w, std::uint64_t hash);
