// The brains' home: the brain regions stored lane-interleaved, so that the pass steps many
// brains in lock-step, one vector lane each. Only the brain pass (beings/brain.cpp) and
// beings/brain_cells.cpp include this file (the include test holds to it); everything else reaches
// cells through beings/brain_cells.h.
//   - The regions are cut into bands of 8, in region order; the last band holds the rest
//     (90 regions are 11 x 8 and 2; 66 are 8 x 8 and 2; 48 are 6 x 8).
//   - In a band of L lanes, cell i of its lane k (region first_region + k) is byte i * L + k
//     of the band's current half; its previous value is the same byte of the previous half.
//     A band's halves are L x 32768 bytes each.
//   - The store starts at the brain area rounded up to 64 bytes. Bands start 8 x 65536 + 128
//     bytes apart; a band's previous half starts 64 bytes after its current half ends, and 64
//     bytes follow it. Those pads keep the halves of bands off the same cache sets at the same
//     cell, and let the pass read whole 8-byte rows of a narrower band.
//     The store ends at most brain_store_extent(max_beings) bytes past the area
//     (beings/brain_cells.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "beings/brain_cells.h"

constexpr std::uint32_t brain_band_lanes_most = 8;
constexpr std::uint32_t brain_band_pad = 128;  // 64 before the previous half, 64 after it

struct brain_band {
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint32_t lanes;  // 8, except in the last band: 1 .. 8
  std::uint32_t first_region;
};

// One region's cells inside its band: cell i at current[i * stride], previous[i * stride].
struct brain_lane {
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint32_t stride;
};

namespace brain_store_detail {

constexpr std::uint32_t half_cells = 32768;

inline std::uint8_t* store_start(const std::uint8_t* area) {
  const auto address = reinterpret_cast<std::uintptr_t>(area);
  return reinterpret_cast<std::uint8_t*>((address + 63) & ~std::uintptr_t{63});
}

inline std::size_t band_bytes(std::uint32_t lanes) {
  return std::size_t{lanes} * 2 * half_cells + brain_band_pad;
}

}  // namespace brain_store_detail

// Bands holding `regions` regions.
inline std::uint32_t brain_store_band_count(std::uint32_t regions) {
  return (regions + brain_band_lanes_most - 1) / brain_band_lanes_most;
}

// Band `band` (0 .. brain_store_band_count - 1) of the store over `area`. Every band but the
// last holds 8 regions; the last holds the rest.
inline brain_band brain_store_band(std::uint8_t* area, std::uint32_t regions, std::uint32_t band) {
  using namespace brain_store_detail;
  const std::uint32_t first = band * brain_band_lanes_most;
  const std::uint32_t left = regions > first ? regions - first : 0;
  const std::uint32_t lanes = left < brain_band_lanes_most ? left : brain_band_lanes_most;
  std::uint8_t* base = store_start(area) + band * band_bytes(brain_band_lanes_most);
  return {base, base + std::size_t{lanes} * half_cells + brain_band_pad / 2, lanes, first};
}

// Where region `region` (0 .. regions - 1) lives.
inline brain_lane brain_store_lane(std::uint8_t* area, std::uint32_t regions,
                                   std::uint32_t region) {
  const brain_band b = brain_store_band(area, regions, region / brain_band_lanes_most);
  const std::uint32_t lane = region - b.first_region;
  return {b.current + lane, b.previous + lane, b.lanes};
}

// The bytes from `area` to the end of the store (at most brain_store_extent).
inline std::size_t brain_store_bytes(const std::uint8_t* area, std::uint32_t regions) {
  using namespace brain_store_detail;
  const std::uint32_t full = regions / brain_band_lanes_most;
  const std::uint32_t rest = regions % brain_band_lanes_most;
  return static_cast<std::size_t>(store_start(area) - area) +
         full * band_bytes(brain_band_lanes_most) + (rest != 0 ? band_bytes(rest) : 0);
}
