#include "beings/brain_cells.h"

#include <cstring>

#include "beings/being.h"
#include "beings/brain_store.h"

namespace {

brain_lane lane_of_region(const world& w, std::uint32_t region) {
  return brain_store_lane(w.brain_store, w.max_beings, region);
}

brain_lane lane_of(const world& w, std::uint32_t slot) {
  return lane_of_region(w, w.beings[slot].brain);
}

void lane_copy_out(const brain_lane& lane, std::uint8_t* out) {
  for (std::uint32_t i = 0; i < brain_cell_count; ++i) {
    out[i] = lane.current[std::size_t{i} * lane.stride];
    out[brain_cell_count + i] = lane.previous[std::size_t{i} * lane.stride];
  }
}

// Bit x of each row word: the top three bits of cell x of the row differ between the halves,
// that is their exclusive or is 32 or more.
template <std::uint32_t stride>
void lane_changed_rows(const std::uint8_t* current, const std::uint8_t* previous,
                       std::uint32_t lane_stride, std::uint32_t* rows) {
  const std::size_t step = stride != 0 ? stride : lane_stride;
  for (std::uint32_t r = 0; r < brain_cell_count / 32; ++r) {
    std::uint32_t word = 0;
    for (std::uint32_t x = 0; x < 32; ++x) {
      const std::size_t at = (std::size_t{r} * 32 + x) * step;
      const std::uint32_t changed = static_cast<std::uint32_t>(current[at] ^ previous[at]) + 224;
      word |= (changed >> 8) << x;
    }
    rows[r] = word;
  }
}

}  // namespace

std::uint8_t brain_cell_read(const world& w, std::uint32_t slot, std::uint32_t index) {
  const brain_lane lane = lane_of(w, slot);
  return lane.current[std::size_t{index & (brain_cell_count - 1)} * lane.stride];
}

void brain_cell_write(world& w, std::uint32_t slot, std::uint32_t index, std::uint8_t value) {
  const brain_lane lane = lane_of(w, slot);
  lane.current[std::size_t{index & (brain_cell_count - 1)} * lane.stride] = value;
}

void brain_grid_copy_out(const world& w, std::uint32_t slot, std::uint8_t* out) {
  lane_copy_out(lane_of(w, slot), out);
}

void brain_changed_rows(const world& w, std::uint32_t slot, std::uint32_t* rows) {
  const brain_lane lane = lane_of(w, slot);
  // A constant stride lets the compiler fold the addresses of the full bands' lanes.
  if (lane.stride == brain_band_lanes_most) {
    lane_changed_rows<brain_band_lanes_most>(lane.current, lane.previous, lane.stride, rows);
  } else {
    lane_changed_rows<0>(lane.current, lane.previous, lane.stride, rows);
  }
}

void brain_grid_copy_in(world& w, std::uint32_t slot, const std::uint8_t* in) {
  const brain_lane lane = lane_of(w, slot);
  for (std::uint32_t i = 0; i < brain_cell_count; ++i) {
    lane.current[std::size_t{i} * lane.stride] = in[i];
    lane.previous[std::size_t{i} * lane.stride] = in[brain_cell_count + i];
  }
}

void brain_region_copy_out(const world& w, std::uint32_t region, std::uint8_t* out) {
  lane_copy_out(lane_of_region(w, region), out);
}

void brains_clear(world& w) {
  std::memset(w.brain_store, 0, brain_store_size(w));
}

std::uint64_t brain_store_hash(const world& w, std::uint64_t hash) {
  std::uint8_t grid[brain_grid_bytes];
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    lane_copy_out(lane_of_region(w, r), grid);
    for (std::uint8_t byte : grid) hash = (hash ^ byte) * 0x100000001B3ull;
  }
  return hash;
}

std::size_t brain_store_size(const world& w) {
  return brain_store_bytes(w.brain_store, w.max_beings);
}
