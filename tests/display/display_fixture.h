// Small hand-made worlds for the display tests: a landscape and its height map side by side,
// a weather grid and a few being slots, with no world block behind them. A recording pen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "beings/being.h"
#include "beings/world_record.h"
#include "display/pixel.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

struct hand_world {
  struct ground_record {
    landscape land;
    std::uint8_t heights[map_cells];
  };
  ground_record ground;
  weather_grid weather;
  being beings[8];
  world w;

  // Everything zero (sea of height 0, midnight of day 0, calm air), the clock at `time`.
  static std::unique_ptr<hand_world> make(std::uint16_t time = 720) {
    auto made = std::make_unique<hand_world>();
    made->ground.land.topography = offsetof(ground_record, heights);
    made->ground.land.time = time;
    made->w.land = &made->ground.land;
    made->w.weather = &made->weather;
    made->w.beings = made->beings;
    made->w.max_beings = 8;
    made->w.selected_being = -1;
    return made;
  }

  void fill(std::uint8_t height) {
    for (std::uint8_t& h : ground.heights) h = height;
  }

  // Appends an awake-by-day, silent being on map cell (column, row).
  being& being_add(std::uint32_t column, std::uint32_t row, std::uint8_t facing = 0) {
    being& b = beings[w.number_beings++];
    b = being{};
    b.location_x = static_cast<std::uint16_t>(column * 64 + 32);
    b.location_y = static_cast<std::uint16_t>(row * 64 + 32);
    b.facing = facing;
    b.energy = being_birth_energy;
    b.id_number = 2;
    return b;
  }
};

struct pen_point {
  std::int32_t x;
  std::int32_t y;
  bool operator==(const pen_point&) const = default;
};

// Every call of the pen, in order.
struct pen_record {
  std::vector<pen_point> points;

  static std::int32_t record(std::int32_t x, std::int32_t y, void* context) {
    static_cast<pen_record*>(context)->points.push_back({x, y});
    return 0;
  }
  pixel_pen pen() { return pixel_pen{record, this}; }
};
