// The one way into brain cells from outside the brain pass (scripts, views, names, dumps,
// clearing). Callers name a being's slot, or a brain region, and a cell index; where the cells
// live is this file's business (beings/brain_store.h lays them out lane-interleaved for the
// pass), so every reader sees a grid in the plain layout below whatever the store does.
//   - cell (x, y, z) is index x + 32 * y + 1024 * z, 0..32767, of the current half;
//     the previous half holds the value each cell had before the last step, at 32768 + index.
//   - the regions 0 .. max_beings - 1 are the brains; each slot's `brain` names one, each
//     region is held by exactly one slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "beings/brain_kernel.h"
#include "beings/world_record.h"

constexpr std::uint32_t brain_grid_bytes = 65536;                 // both halves
constexpr std::uint32_t brain_cell_count = brain_grid_bytes / 2;  // the current half
constexpr std::uint32_t brain_regions_most = 128;                 // the pass's bound on max_beings
static_assert(being_slots_most <= brain_regions_most);

// The bytes the brain store of `regions` regions takes from the brain area's start at most:
// the regions' 65536 bytes each, and for the alignment and spacing of the store's bands 63
// bytes and 128 bytes a band (a band per 8 regions or fewer).
constexpr std::size_t brain_store_extent(std::uint32_t regions) {
  return std::size_t{regions} * brain_grid_bytes + 63 + std::size_t{128} * ((regions + 7) / 8);
}

// Current-half cell `index` (taken mod 32768) of the being in `slot`.
std::uint8_t brain_cell_read(const world& w, std::uint32_t slot, std::uint32_t index);
void brain_cell_write(world& w, std::uint32_t slot, std::uint32_t index, std::uint8_t value);

// The being's whole grid, 65536 bytes into `out`: current half, then previous half.
void brain_grid_copy_out(const world& w, std::uint32_t slot, std::uint8_t* out);

// Which cells of the being in `slot` changed in their top three bits in the last step (their
// current and previous values differ there): bit x of rows[y + 32 * z] for cell (x, y, z),
// 1024 words in all. What the Brain view draws, read without copying the grid out.
void brain_changed_rows(const world& w, std::uint32_t slot, std::uint32_t* rows);
// The same with the code `kind` (a kind the processor cannot run falls back to portable).
void brain_changed_rows_with(brain_kernel_kind kind, const world& w, std::uint32_t slot,
                             std::uint32_t* rows);
// Only rows[first_row .. first_row + row_count - 1] (clipped to the 1024), with the code
// `kind`: parts of the rows read apart, on any threads, write words of their own.
void brain_changed_rows_part(brain_kernel_kind kind, const world& w, std::uint32_t slot,
                             std::uint32_t first_row, std::uint32_t row_count,
                             std::uint32_t* rows);

// The being's whole grid from 65536 bytes at `in`, laid out as brain_grid_copy_out gives it.
void brain_grid_copy_in(world& w, std::uint32_t slot, const std::uint8_t* in);

// Region `region`'s whole grid, whichever slot holds it, 65536 bytes into `out`.
void brain_region_copy_out(const world& w, std::uint32_t region, std::uint8_t* out);

// Every brain region becomes zero, whichever slots hold them; being records are not touched and
// nothing past the store changes.
void brains_clear(world& w);

// FNV-1a (64-bit) over every region of the store in region order, each as its plain grid,
// continuing from `hash`: a fingerprint of all brains, the unused slots' included, for checks
// that a run is exact.
std::uint64_t brain_store_hash(const world& w, std::uint64_t hash);

// The bytes from w.brain_store to the end of the store (at most brain_store_extent).
std::size_t brain_store_size(const world& w);
