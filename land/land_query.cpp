// Weather class and biology scores at a point. Both only read the land and the weather.
#include "land/land_query.h"

#include "core/error_report.h"
#include "core/fixed_math.h"
#include "land/weather.h"
#include "land/world_clock.h"

namespace {

constexpr std::int32_t cloud_pressure = 32768;
constexpr std::int32_t rain_pressure = 98304;

// One row per operator; a column is "+" (add the term), "-" (add 256 minus the term) or "."
// (leave it out). Columns: area (slope), height, water, moving sun, total sun.
constexpr char biology_operators[biology_operator_count][6] = {
    "+....",  // area
    ".+...",  // height
    "..+..",  // water
    "...+.",  // moving sun
    "....+",  // total sun
    ".-+.+",  // bush
    "..+.+",  // grass
    "-++.+",  // tree
    "..+-.",  // insect
    "..--.",  // mouse
    "..+++",  // parrot
    "-+.-.",  // lizard
    "..+-+",  // eagle
};

enum biology_column : std::uint32_t {
  column_area,
  column_height,
  column_water,
  column_moving_sun,
  column_total_sun,
  column_count,
};

// Sunlight on a slope as the sun moves through the day; clouds over the cell soften it.
std::int32_t moving_sun_term(diagnostics& report, const landscape& land,
                             const weather_grid& weather, std::int32_t x, std::int32_t y,
                             std::int32_t gx, std::int32_t c) {
  const std::uint32_t angle = ((land.time * 64u) / 180u + 32u) & 255;
  const std::int32_t weather_class = weather_class_at(report, &land, &weather, x * 64, y * 64);
  // the remainder keeps the sign of the class, so a failed query (-1) gives 75
  const std::int32_t divisor = (weather_class % 3) * 30 + 105;
  const std::int32_t sx = ((sine_table[(angle + 64) & 255] >> 5) + 840) / divisor;
  const std::int32_t sy = ((sine_table[angle] >> 5) + 840) / divisor;
  return ((sx * c + sy * gx) >> 4) + 128;
}

}  // namespace

std::int32_t weather_class_at(diagnostics& report, const landscape* land,
                              const weather_grid* weather, std::int32_t location_x,
                              std::int32_t location_y) {
  if (land == nullptr) report_error(report, "Land Unset");
  if (weather == nullptr) report_error(report, "Weather Unset");
  if (land == nullptr || weather == nullptr) return -1;

  const std::uint32_t band = day_band(land->time);
  if (band == dawn_band || band == dusk_band) return 6;
  const std::int32_t base = (band > dawn_band && band < dusk_band) ? 0 : 3;
  const std::int32_t map_x = (location_x / 64) & 255;
  const std::int32_t map_y = (location_y / 64) & 255;
  const std::int32_t p = weather_pressure_at(report, weather, map_x / 2, map_y / 2);
  // a cell holding exactly -1 cannot be told from a failure
  if (p == -1) return -1;
  if (p > rain_pressure) return base + 2;
  if (p > cloud_pressure) return base + 1;
  return base;
}

std::int32_t biology_value_at(diagnostics& report, const landscape& land,
                              const weather_grid& weather, std::int32_t x, std::int32_t y,
                              std::int32_t op) {
  if (op < 0 || op >= static_cast<std::int32_t>(biology_operator_count))
    return report_error(report, "Operator out of range");
  x &= 255;
  y &= 255;
  const std::int32_t h = topography_height(land, x, y);
  const std::int32_t gx = (topography_height(land, x + 1, y) - h) * 8;
  const std::int32_t gy = (topography_height(land, x, y + 1) - h) * 8;
  const std::int32_t c = h - water_line;
  const std::uint32_t band = day_band(land.time);
  const bool sun_up = band >= dawn_band && band <= dusk_band;

  std::int32_t total = 0;
  std::int32_t counted = 0;
  const char* row = biology_operators[op];
  for (std::uint32_t column = 0; column < column_count; ++column) {
    if (row[column] == '.') continue;
    std::int32_t term = 0;
    switch (column) {
      case column_area:
        term = (gx * gx + gy * gy) >> 6;
        break;
      case column_height:
        term = (h * h) >> 8;
        break;
      case column_water:
        term = ((256 - h) * (256 - h)) >> 8;
        break;
      case column_moving_sun:
        // at night the column is not counted at all
        if (!sun_up) continue;
        term = moving_sun_term(report, land, weather, x, y, gx, c);
        break;
      default:
        term = ((c * 11 + gx * 11) >> 4) + 128;
        break;
    }
    total += row[column] == '+' ? term : 256 - term;
    ++counted;
  }
  return counted > 0 ? total / counted : 0;
}
