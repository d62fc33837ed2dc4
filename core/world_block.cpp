/*
 * Takes the world's memory as one zeroed block and points the_world's records into it at fixed
 * offsets, with being slots sized to fill the rest. world_allocate comes first, since the view
 * buffers and the brain area are found from what it sets. It releases the earlier block, so
 * pointers into that block end there.
 */
#include "core/world_block.h"

#include <cstdlib>
#include <cstring>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "core/world.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

namespace {

void* heap_allocate(std::size_t size) {
  return std::malloc(size);
}

block_allocator current_allocator = heap_allocate;

}  // namespace

void block_allocator_set(block_allocator allocator) {
  current_allocator = allocator != nullptr ? allocator : heap_allocate;
}

void* block_alloc(std::size_t size) {
  return current_allocator(size);
}

void block_free(void* memory) {
  // Memory goes back to the heap whichever allocator is set, so a replacement must return memory
  // that free accepts.
  std::free(memory);
}

void bytes_copy(const void* from, void* to, std::size_t count) {
  std::memmove(to, from, count);
}

void bytes_erase(void* address, std::size_t length) {
  std::memset(address, 0xFF, length / 4 * 4);
}

// The brain store needs a little more than the 65536 bytes a slot; every block the size rule
// can produce has that much left over past its last slot.
constexpr bool store_fits(std::uint32_t size) {
  // The three sizes the program requests give 90, 66 and 48 slots.
  const std::uint32_t slots = (size - being_table_offset) / being_slot_bytes;
  return slots <= brain_regions_most &&
         being_table_offset + std::size_t{slots} * 40 + brain_store_extent(slots) <= size;
}
static_assert(store_fits(block_first_request) && store_fits(block_first_request * 3 / 4) &&
              store_fits(block_first_request * 9 / 16));

std::uint8_t* world_allocate() {
  world_block_release();
  std::uint32_t request = block_first_request;
  std::uint8_t* block = nullptr;
  while ((block = static_cast<std::uint8_t*>(block_alloc(request))) == nullptr) {
    // The requests run 6291456, 4718592, 3538944; the next, 2654208, is below block_smallest and
    // ends the search. The old world is already gone by then.
    request = request * 3 / 4;
    if (request < block_smallest) return nullptr;
  }
  std::memset(block, 0, request);

  world& w = the_world;
  w.land = reinterpret_cast<landscape*>(block + landscape_offset);
  // Stores a distance from the landscape record, 140880 - 140864 = 16 bytes, not an address.
  w.land->topography = topography_offset - landscape_offset;
  w.weather = reinterpret_cast<weather_grid*>(block + weather_offset);
  w.beings = reinterpret_cast<being*>(block + being_table_offset);
  w.max_beings = (request - being_table_offset) / being_slot_bytes;
  for (std::uint32_t i = 0; i < w.max_beings; ++i) w.beings[i].brain = i;
  engine.world_block = block;
  return block;
}

std::uint8_t* view_buffer_at(std::uint32_t view) {
  static constexpr std::uint32_t offsets[4] = {meters_buffer_offset, brain_buffer_offset,
                                               terrain_buffer_offset, map_buffer_offset};
  // Needs a block to be held, because the offset is added to its start.
  return engine.world_block + (view < 4 ? offsets[view] : 0);
}

std::uint8_t* brain_area(const world& w) {
  // Counts from max_beings, not number_beings, so the area stays put as beings are born and die.
  return reinterpret_cast<std::uint8_t*>(w.beings + w.max_beings);
}

void world_block_release() {
  block_free(engine.world_block);
  engine.world_block = nullptr;
  // Clears the record pointers along with the block they pointed into, and the counts with them.
  the_world = {};
}
