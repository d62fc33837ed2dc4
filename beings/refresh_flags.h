// The four views and the refresh bits that name them, in the same order. Commands and cycles
// return the bits of the views they changed; the display redraws exactly those.
#pragma once

#include <cstdint>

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
