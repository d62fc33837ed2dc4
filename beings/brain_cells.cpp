#include "beings/brain_cells.h"

#include <cstddef>
#include <cstring>

#include "beings/being.h"
#include "beings/brain_store.h"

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

void brain_grid_copy_in(world& w, std::uint32_t slot, const std::uint8_t* in) {
  std::memcpy(grid_of(w, slot), in, brain_grid_size);
}

void brains_clear(world& w) {
  std::memset(w.brain_store, 0, static_cast<std::size_t>(w.max_beings) * brain_grid_size);
}

std::uint64_t brain_store_hash(const world& w, std::uint64_t hash) {
  const std::uint8_t* p = w.brain_store;
  const std::size_t length = static_cast<std::size_t>(w.max_beings) * brain_grid_bytes;
  for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}
