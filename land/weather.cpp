// The pressure field. Sums and differences are formed in unsigned 32-bit arithmetic and turned
// back into signed values, which wraps as 32-bit integers do and keeps every input defined;
// the shifts of the signed results are arithmetic.
#include "land/weather.h"

#include "core/error_report.h"

namespace {

constexpr std::uint32_t settle_steps = 256;

std::int32_t& pressure(weather_grid& weather, std::int32_t x, std::int32_t y) {
  return weather.values[weather_pressure_index(x, y)];
}

std::int32_t& forcing(weather_grid& weather, std::int32_t x, std::int32_t y) {
  return weather.values[weather_pressure_index(x, y) + 1];
}

std::uint32_t wrapping(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}
std::int32_t signed_value(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

void weather_settle(diagnostics& report, const landscape* land, weather_grid* weather) {
  if (land == nullptr) report_error(report, "Land Unset");
  if (weather == nullptr) report_error(report, "Weather Unset");
  if (land == nullptr || weather == nullptr) return;

  weather_grid& grid = *weather;
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y) {
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x) {
      const std::int32_t heights = topography_height(*land, 2 * x, 2 * y) +
                                   topography_height(*land, 2 * x + 1, 2 * y) +
                                   topography_height(*land, 2 * x, 2 * y + 1) +
                                   topography_height(*land, 2 * x + 1, 2 * y + 1);
      pressure(grid, x, y) = (heights - 4 * water_line) * 256;
    }
  }
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y) {
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x) {
      forcing(grid, x, y) = pressure(grid, x + 1, y) - pressure(grid, x - 1, y) +
                            pressure(grid, x, y + 1) - pressure(grid, x, y - 1);
    }
  }
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x)
      pressure(grid, x, y) = 0;
  // Each settle starts afresh, so a world's weather follows from its island alone and not from
  // the world that was open before it.
  grid.change_total = 0;
  for (std::uint32_t step = 0; step < settle_steps; ++step) weather_step(report, &grid);
}

void weather_step(diagnostics& report, weather_grid* weather) {
  if (weather == nullptr) {
    report_error(report, "Weather Unset");
    return;
  }
  weather_grid& grid = *weather;
  const std::int32_t bias = grid.change_total >> 7;
  std::uint32_t sum = 0;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(weather_side); ++i) {
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(weather_side); ++j) {
      // The sweep runs in place: neighbours already visited count with their new pressures.
      const std::int32_t change =
          signed_value(wrapping(forcing(grid, i, j)) - wrapping(pressure(grid, i + 1, j)) +
                       wrapping(pressure(grid, i - 1, j)) - wrapping(pressure(grid, i, j + 1)) +
                       wrapping(pressure(grid, i, j - 1)));
      // The change goes to the mirror cell across the diagonal; on its own cell the field
      // would grow without bound.
      std::int32_t& mirror = pressure(grid, j, i);
      const std::int32_t moved = signed_value(wrapping(change) - wrapping(bias)) >> 7;
      mirror = signed_value(wrapping(mirror) + wrapping(moved));
      sum += wrapping(change);
    }
  }
  grid.change_total = signed_value(sum);
}

std::int32_t weather_pressure_at(diagnostics& report, const weather_grid* weather, std::int32_t x,
                                 std::int32_t y) {
  if (weather == nullptr) return report_error(report, "Weather Unset");
  if (x < 0 || x >= static_cast<std::int32_t>(weather_side) || y < 0 ||
      y >= static_cast<std::int32_t>(weather_side))
    return report_error(report, "Weather Location Out");
  return weather->values[weather_pressure_index(x, y)];
}
