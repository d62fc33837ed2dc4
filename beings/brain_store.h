// The brain store's layout, for the brain pass (beings/brain.cpp) and the cell accessors
// (beings/brain_cells.cpp) only: the include test refuses this header anywhere else, so the
// regions can move without touching any other file.
//   - max_beings regions of brain_grid_bytes each at w.brain_store; being slot i holds the
//     region numbered beings[i].brain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "beings/brain_cells.h"
#include "beings/world_record.h"

// Region `region` of the store.
inline std::uint8_t* brain_region(const world& w, std::uint32_t region) {
  return w.brain_store + static_cast<std::size_t>(region) * brain_grid_bytes;
}
