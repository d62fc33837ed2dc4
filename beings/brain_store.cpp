/*
 * Finds brain cells by arithmetic alone: a region's band gives the base and lane count, and its
 * offset in the band picks the lane. Nothing is remembered between calls, so the same area and
 * region count must be passed each time, or the last band's stride changes.
 */
#include "beings/brain_store.h"

#include <cstdint>

namespace {

constexpr std::uint32_t half_cells = 32768;

std::uint8_t* store_start(const std::uint8_t* area) {
  // Address 100 becomes 128, while 128 stays 128.
  const auto address = reinterpret_cast<std::uintptr_t>(area);
  return reinterpret_cast<std::uint8_t*>((address + 63) & ~std::uintptr_t{63});
}

std::size_t band_bytes(std::uint32_t lanes) {
  return std::size_t{lanes} * 2 * half_cells + brain_band_pad;
}

}  // namespace

brain_band brain_store_band(std::uint8_t* area, std::uint32_t regions, std::uint32_t band) {
  // Every band but the last holds 16 regions; the last holds the rest.
  const std::uint32_t first = band * brain_band_lanes_most;
  // Guards the unsigned subtraction from wrapping; a band past the end gets 0 lanes.
  const std::uint32_t left = regions > first ? regions - first : 0;
  const std::uint32_t lanes = left < brain_band_lanes_most ? left : brain_band_lanes_most;
  std::uint8_t* base = store_start(area) + band * band_bytes(brain_band_lanes_most);
  // With 2 lanes the previous half starts 65600 bytes after base.
  return {base, base + std::size_t{lanes} * half_cells + brain_band_pad / 2, lanes, first};
}

brain_lane brain_store_lane(std::uint8_t* area, std::uint32_t regions, std::uint32_t region) {
  const brain_band b = brain_store_band(area, regions, region / brain_band_lanes_most);
  const std::uint32_t lane = region - b.first_region;
  return {b.current + lane, b.previous + lane, b.lanes};
}

std::size_t brain_store_bytes(const std::uint8_t* area, std::uint32_t regions) {
  const std::uint32_t full = regions / brain_band_lanes_most;
  const std::uint32_t rest = regions % brain_band_lanes_most;
  return static_cast<std::size_t>(store_start(area) - area) +
         full * band_bytes(brain_band_lanes_most) + (rest != 0 ? band_bytes(rest) : 0);
}

std::uint32_t brain_store_band_count(std::uint32_t regions) {
  // Rounds up: 90 regions give 97 / 8 = 12 bands, and 0 give none.
  return (regions + brain_band_lanes_most - 1) / brain_band_lanes_most;
}
