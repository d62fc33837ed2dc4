// The weather grid: 128 x 128 cells of air pressure over the island, each with a fixed forcing
// term from the relief, and the total change of the latest step.
//   - cell (x, y): pressure at value index 256 * x + 2 * y, forcing at the next index, so the
//     cells of one x lie together. Neighbours wrap mod 128.
//   - cell (x, y) covers map cells 2x..2x+1, 2y..2y+1; location (lx, ly) lies in cell
//     (((lx / 64) mod 256) / 2, ((ly / 64) mod 256) / 2), the division truncating toward zero.
//   - 131076 bytes: 32768 signed 32-bit values, then change_total.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t weather_side = 128;
constexpr std::uint32_t weather_values = 32768;

struct weather_grid {
  std::int32_t values[weather_values];
  std::int32_t change_total;
};
static_assert(sizeof(weather_grid) == 131076);
static_assert(offsetof(weather_grid, change_total) == 131072);

// Value index of the pressure of cell (x, y), both taken mod 128; the forcing is at the next.
inline std::uint32_t weather_pressure_index(std::int32_t x, std::int32_t y) {
  return 256 * (static_cast<std::uint32_t>(x) & 127) + 2 * (static_cast<std::uint32_t>(y) & 127);
}
