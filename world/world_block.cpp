#include "world/world_block.h"

#include <cstdint>
#include <cstring>

#include "land/landscape.h"
#include "land/weather_grid.h"

namespace {

// The brain store starts on this boundary, so the brain pass's vector loads of whole rows
// never straddle a cache line. The padding, and the store's spacing between its bands, come
// out of the block's spare bytes at every size the block is requested in, so the slot counts
// stay 90, 66 and 48.
constexpr std::uintptr_t brain_store_alignment = 64;
constexpr bool block_spares_padding(std::uint32_t request) {
  const std::uint32_t slots = (request - being_table_offset) / being_slot_bytes;
  return being_table_offset + std::size_t{slots} * sizeof(being) + brain_store_extent(slots) <=
         request;
}
static_assert(block_spares_padding(block_first_request));
static_assert(block_spares_padding(block_first_request * 3 / 4));
static_assert(block_spares_padding(block_first_request * 3 / 4 * 3 / 4));

std::uint8_t* aligned_up(std::uint8_t* address) {
  const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t offset =
      (brain_store_alignment - value % brain_store_alignment) % brain_store_alignment;
  return address + offset;
}

// Every field of the layout goes; the diagnostics (the list and the program's log sink) stay.
void world_layout_forget(world& w) {
  diagnostics kept = w.report;
  w = {};
  w.report = kept;
}

}  // namespace

std::uint8_t* world_allocate(simulation& sim) {
  world_block_release(sim);
  std::uint32_t request = block_first_request;
  std::uint8_t* block = nullptr;
  while ((block = static_cast<std::uint8_t*>(block_alloc(request))) == nullptr) {
    request = request * 3 / 4;
    if (request < block_smallest) return nullptr;
  }
  std::memset(block, 0, request);

  world& w = sim.w;
  w.land = reinterpret_cast<landscape*>(block + landscape_offset);
  w.land->topography = topography_offset - landscape_offset;
  w.weather = reinterpret_cast<weather_grid*>(block + weather_offset);
  w.beings = reinterpret_cast<being*>(block + being_table_offset);
  w.max_beings = (request - being_table_offset) / being_slot_bytes;
  w.brain_store = aligned_up(reinterpret_cast<std::uint8_t*>(w.beings + w.max_beings));
  for (std::uint32_t i = 0; i < w.max_beings; ++i) w.beings[i].brain = i;
  sim.engine.block = block;
  return block;
}

std::uint8_t* view_buffer_at(const simulation& sim, view_number view) {
  static constexpr std::uint32_t offsets[4] = {meters_buffer_offset, brain_buffer_offset,
                                               terrain_buffer_offset, map_buffer_offset};
  return sim.engine.block + (view < 4 ? offsets[view] : 0);
}

std::size_t world_block_bytes_used(const simulation& sim) {
  const world& w = sim.w;
  return static_cast<std::size_t>(w.brain_store - sim.engine.block) + brain_store_size(w);
}

void world_block_release(simulation& sim) {
  block_free(sim.engine.block);
  sim.engine.block = nullptr;
  world_layout_forget(sim.w);
}
