// The world block: all simulation memory in one allocation, taken by world_open mode 2 and
// kept until world_release. Fixed offsets from the block's start:
//        0  meters_buffer   1-bit 256 x 50, 32 bytes a row
//     1600  brain_buffer    1-bit 256 x 256
//     9792  terrain_buffer  8-bit 256 x 256
//    75328  map_buffer      8-bit 256 x 256; also the island generator's scratch map
//   140864  landscape record (16 bytes), then its topography at 140880
//   206416  weather grid (131076 bytes)
//   337492  being table, max_beings x 40 bytes
//           brain area, max_beings x 65536 bytes and a little (the brain store, laid out
//           by beings/brain_store.h); slot i starts out owning region i
// The block is zero-filled when it is obtained, so a run depends on its seed alone.
#pragma once

#include <cstddef>
#include <cstdint>

struct world;

constexpr std::uint32_t view_area_bytes = 140864;
constexpr std::uint32_t meters_buffer_offset = 0;
constexpr std::uint32_t brain_buffer_offset = 1600;
constexpr std::uint32_t terrain_buffer_offset = 9792;
constexpr std::uint32_t map_buffer_offset = 75328;
constexpr std::uint32_t landscape_offset = 140864;
constexpr std::uint32_t topography_offset = 140880;
constexpr std::uint32_t weather_offset = 206416;
constexpr std::uint32_t being_table_offset = 337492;
constexpr std::uint32_t brain_grid_bytes = 65536;
constexpr std::uint32_t being_slot_bytes = 40 + brain_grid_bytes;
constexpr std::uint32_t block_first_request = 6291456;
constexpr std::uint32_t block_smallest = 2829456;  // 38 slots

// View numbers, and the refresh bits that follow the same order.
enum view_number : std::uint32_t {
  view_meters = 0,
  view_brain = 1,
  view_terrain = 2,
  view_map = 3
};
enum refresh_bit : std::uint8_t {
  refresh_meters = 1,
  refresh_brain = 2,
  refresh_terrain = 4,
  refresh_map = 8,
  refresh_moving = 13,
  refresh_all = 255,
};

// The allocation seam: the function block_alloc asks. A test sets one that refuses or counts;
// none restores the process heap.
using block_allocator = void* (*)(std::size_t size);
void block_allocator_set(block_allocator allocator);

// Memory from the allocator in force, or none on a refusal (no message).
void* block_alloc(std::size_t size);
// Returns memory to the heap; none is ignored.
void block_free(void* memory);

// Copies count bytes; the source comes first, and the two ranges may overlap.
void bytes_copy(const void* from, void* to, std::size_t count);

// Sets length / 4 whole 32-bit words to all ones; a remainder of 1..3 bytes is left as it was.
void bytes_erase(void* address, std::size_t length);

// Releases any block held, then obtains a new one (6291456 bytes, then 3/4 and 9/16 of that;
// none after the third refusal), zero-fills it and lays the world out over it.
std::uint8_t* world_allocate();

// Frees the block and forgets the layout; a later world_allocate starts afresh.
void world_block_release();

// The view buffer of view 0..3; any other number gives the start of the block.
std::uint8_t* view_buffer_at(std::uint32_t view);

// The brain area: where the brain store begins, after the being table (beings/brain_cells.h).
std::uint8_t* brain_area(const world& w);
