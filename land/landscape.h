// The landscape record: the world clock, the generator words the island grows from, and a
// reference to its height map.
//   - 16 bytes; the first 10 (clock and generator) are the saved part.
//   - topography: 256 x 256 height bytes, cell (x, y) at x + 256 * y; 128 and above is land.
//     The map wraps: neighbours are taken with x and y mod 256.
//   - one map cell covers 64 x 64 location units of the beings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/random.h"

constexpr std::uint32_t map_side = 256;
constexpr std::uint32_t map_cells = map_side * map_side;
constexpr std::uint8_t water_line = 128;
constexpr std::uint32_t landscape_saved_bytes = 10;

struct landscape {
  std::uint16_t time;     // minute of the day, 0..1439
  std::uint16_t date;     // day, 0..36399
  std::uint16_t century;  // wraps from 65535 to 0
  random_seed generator;  // the island grows from these words; read, never changed
  std::uint8_t unused_10[2];
  // Byte offset from this record to its height map. Relative, so the record holds no pointer
  // and a test may place a landscape and its map anywhere, side by side.
  std::uint32_t topography;
};
static_assert(sizeof(landscape) == 16);
static_assert(offsetof(landscape, time) == 0);
static_assert(offsetof(landscape, date) == 2);
static_assert(offsetof(landscape, century) == 4);
static_assert(offsetof(landscape, generator) == 6);
static_assert(offsetof(landscape, topography) == 12);

// The height map the record refers to.
inline std::uint8_t* landscape_topography(landscape& land) {
  return reinterpret_cast<std::uint8_t*>(&land) + land.topography;
}
inline const std::uint8_t* landscape_topography(const landscape& land) {
  return reinterpret_cast<const std::uint8_t*>(&land) + land.topography;
}

// Height of map cell (x, y), both taken mod 256 (negative values too).
inline std::uint8_t topography_height(const landscape& land, std::int32_t x, std::int32_t y) {
  return landscape_topography(
      land)[(static_cast<std::uint32_t>(x) & 255) + 256 * (static_cast<std::uint32_t>(y) & 255)];
}
