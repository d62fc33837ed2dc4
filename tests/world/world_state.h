// A world's whole state as bytes, independent of where its block lies: everything after the
// view area up to the end of the being table, then every slot's brain grid in slot order.
// Two worlds in two blocks compare equal exactly when they would run on alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/brain_cells.h"
#include "world/simulation.h"
#include "world/world_block.h"

inline std::vector<std::uint8_t> world_state_bytes(const simulation& sim) {
  const std::uint8_t* block = sim.engine.block;
  const std::size_t table_end =
      being_table_offset + static_cast<std::size_t>(sim.w.max_beings) * sizeof(being);
  const std::size_t brains_start = table_end - view_area_bytes;
  std::vector<std::uint8_t> bytes(brains_start +
                                  static_cast<std::size_t>(sim.w.max_beings) * brain_grid_bytes);
  std::memcpy(bytes.data(), block + view_area_bytes, brains_start);
  for (std::uint32_t slot = 0; slot < sim.w.max_beings; ++slot)
    brain_grid_copy_out(sim.w, slot,
                        bytes.data() + brains_start + std::size_t{slot} * brain_grid_bytes);
  return bytes;
}
