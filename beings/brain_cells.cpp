#include "beings/brain_cells.h"

#include <cstring>

#include "beings/being.h"
#include "beings/brain_store.h"
#include "core/world_block.h"

namespace {

brain_lane lane_of_region(const world& w, std::uint32_t region) {
  return brain_store_lane(brain_area(w), w.max_beings, region);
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

void brain_area_clear(world& w) {
  std::memset(brain_area(w), 0, brain_store_size(w));
}

std::size_t brain_store_size(const world& w) {
  return brain_store_bytes(brain_area(w), w.max_beings);
}
