#include "beings/brain_cells.h"

#include <cstring>

#include "beings/being.h"
#include "core/world_block.h"

namespace {

std::uint8_t* grid_of(const world& w, std::uint32_t slot) {
  return brain_region(w, w.beings[slot].brain);
}

}  // namespace

std::uint8_t brain_cell_read(const world& w, std::uint32_t slot, std::uint32_t index) {
  return grid_of(w, slot)[index & (brain_cell_count - 1)];
}

void brain_cell_write(world& w, std::uint32_t slot, std::uint32_t index, std::uint8_t value) {
  grid_of(w, slot)[index & (brain_cell_count - 1)] = value;
}

void brain_grid_copy_out(const world& w, std::uint32_t slot, std::uint8_t* out) {
  std::memcpy(out, grid_of(w, slot), brain_grid_size);
}

void brain_area_clear(world& w) {
  std::memset(brain_area(w), 0, static_cast<std::size_t>(w.max_beings) * brain_grid_size);
}
