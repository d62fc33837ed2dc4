// What a being finds at a point: the weather class and the biology scores.
#pragma once

#include <cstdint>

#include "core/error_report.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

// Class 0..6 at a location in location units; -1 after reporting "Land Unset" or
// "Weather Unset".
std::int32_t weather_class_at(diagnostics& report, const landscape* land,
                              const weather_grid* weather, std::int32_t location_x,
                              std::int32_t location_y);

// The biology operators, numbered as the script constants of the same names.
enum biology_operator : std::int32_t {
  biology_area,
  biology_height,
  biology_water,
  biology_moving_sun,
  biology_total_sun,
  biology_bush,
  biology_grass,
  biology_tree,
  biology_insect,
  biology_mouse,
  biology_parrot,
  biology_lizard,
  biology_eagle,
};
constexpr std::uint32_t biology_operator_count = 13;

// Score of operator 0..12 at map cell (x, y), coordinates taken mod 256; any other operator:
// -1 after reporting "Operator out of range". Steep slopes give real scores of -1 and below,
// so a caller that must tell a refusal apart checks the operator before calling.
std::int32_t biology_value_at(diagnostics& report, const landscape& land,
                              const weather_grid& weather, std::int32_t x, std::int32_t y,
                              std::int32_t op);
