// The world block: all simulation memory in one allocation, taken by world_open mode start and
// kept until world_release. Fixed offsets from the block's start:
//        0  meters_buffer   1-bit 256 x 50, 32 bytes a row
//     1600  brain_buffer    1-bit 256 x 256
//     9792  terrain_buffer  8-bit 256 x 256
//    75328  map_buffer      8-bit 256 x 256; also the island generator's scratch map
//   140864  landscape record (16 bytes), then its topography at 140880
//   206416  weather grid (131076 bytes)
//   337492  being table, max_beings x 40 bytes
//           brain store, max_beings x 65536 bytes and a little spacing (beings/brain_cells.h,
//           brain_store_extent), from the next 64-byte boundary of memory (0..63 bytes of
//           padding); slot i starts out owning region i
// The block is zero-filled when it is obtained, so a run depends on its seed alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "beings/refresh_flags.h"
#include "beings/world_record.h"
#include "core/block_memory.h"
#include "display/pixel.h"
#include "world/simulation.h"

constexpr std::uint32_t view_area_bytes = 140864;
constexpr std::uint32_t meters_buffer_offset = 0;
constexpr std::uint32_t brain_buffer_offset = 1600;
constexpr std::uint32_t terrain_buffer_offset = 9792;
constexpr std::uint32_t map_buffer_offset = 75328;
constexpr std::uint32_t landscape_offset = 140864;
constexpr std::uint32_t topography_offset = 140880;
constexpr std::uint32_t weather_offset = 206416;
constexpr std::uint32_t being_table_offset = 337492;
constexpr std::uint32_t being_slot_bytes = sizeof(being) + brain_grid_bytes;
constexpr std::uint32_t block_first_request = 6291456;
constexpr std::uint32_t block_smallest = 2829456;  // 38 slots
// The view buffers lie side by side, each as large as display/ draws it.
static_assert(brain_buffer_offset == meters_buffer_offset + meters_image_bytes &&
              terrain_buffer_offset == brain_buffer_offset + brain_image_bytes &&
              map_buffer_offset == terrain_buffer_offset + indexed_image_bytes &&
              view_area_bytes == map_buffer_offset + indexed_image_bytes &&
              landscape_offset == view_area_bytes);
static_assert((block_first_request - being_table_offset) / being_slot_bytes == being_slots_most);

// Releases any block the simulation holds, then obtains a new one (6291456 bytes, then 3/4 and
// 9/16 of that; none after the third refusal), zero-fills it and lays the world out over it.
std::uint8_t* world_allocate(simulation& sim);

// Frees the block and forgets the layout (the diagnostics stay); a later world_allocate starts
// afresh.
void world_block_release(simulation& sim);

// The bytes of the block the layout uses, from its start to the end of the brain store.
std::size_t world_block_bytes_used(const simulation& sim);

// The view buffer of view 0..3; any other number gives the start of the block.
std::uint8_t* view_buffer_at(const simulation& sim, view_number view);
