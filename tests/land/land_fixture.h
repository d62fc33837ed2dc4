// A landscape with its own height map beside it, and a weather grid, for tests that want an
// island by hand rather than a whole world block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "land/landscape.h"
#include "land/weather_grid.h"

struct hand_island {
  landscape land;
  std::uint8_t map[map_cells];
};

// A flat island of the given height, clock at minute 0 of day 0.
inline std::unique_ptr<hand_island> hand_island_make(std::uint8_t height) {
  auto island = std::make_unique<hand_island>();
  std::memset(&island->land, 0, sizeof(island->land));
  island->land.topography = offsetof(hand_island, map);
  std::memset(island->map, height, map_cells);
  return island;
}

// Height byte of map cell (x, y), both 0..255.
inline std::uint8_t& hand_island_cell(hand_island& island, std::uint32_t x, std::uint32_t y) {
  return island.map[x + map_side * y];
}

// A grid whose every value and the change total are `fill`.
inline std::unique_ptr<weather_grid> weather_grid_make(std::int32_t fill = 0) {
  auto grid = std::make_unique<weather_grid>();
  for (std::int32_t& value : grid->values) value = fill;
  grid->change_total = fill;
  return grid;
}
