// The brains' home: the brain regions stored lane-interleaved, so that the pass steps many
// brains in lock-step, one vector lane each. Only the brain pass and beings/brain_cells.cpp
// include this file; everything else reaches cells through beings/brain_cells.h.
//   - The regions are cut into bands of 16, in region order; the last band holds the rest
//     (90 regions are 5 x 16 and 10; 66 are 4 x 16 and 2; 48 are 3 x 16).
//   - In a band of L lanes, cell i of its lane k (region first_region + k) is byte i * L + k
//     of the band's current half; its previous value is the same byte of the previous half.
//     A band's halves are L x 32768 bytes each.
//   - The store starts at the brain area rounded up to 64 bytes. Bands start 16 x 65536 + 128
//     bytes apart; a band's previous half starts 64 bytes after its current half ends, and 64
//     bytes follow it. Those pads keep the halves of bands off the same cache sets at the same
//     cell, and let the pass read and rewrite whole 8- and 16-byte rows of a narrower band.
//     The store ends at most brain_store_extent(max_beings) bytes past the area
//     (beings/brain_cells.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "beings/brain_cells.h"

constexpr std::uint32_t brain_band_lanes_most = 16;
constexpr std::uint32_t brain_band_pad = 128;  // 64 before the previous half, 64 after it

struct brain_band {
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint32_t lanes;  // 16, except in the last band: 1 .. 16
  std::uint32_t first_region;
};

// One region's cells inside its band: cell i at current[i * stride], previous[i * stride].
struct brain_lane {
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint32_t stride;
};

// Bands holding `regions` regions.
std::uint32_t brain_store_band_count(std::uint32_t regions);

// Band `band` (0 .. brain_store_band_count - 1) of the store over `area`.
brain_band brain_store_band(std::uint8_t* area, std::uint32_t regions, std::uint32_t band);

// Where region `region` (0 .. regions - 1) lives.
brain_lane brain_store_lane(std::uint8_t* area, std::uint32_t regions, std::uint32_t region);

// The bytes from `area` to the end of the store (at most brain_store_extent).
std::size_t brain_store_bytes(const std::uint8_t* area, std::uint32_t regions);
