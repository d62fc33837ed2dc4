// What a being finds at a point: the weather class and the biology scores.
#pragma once

#include <cstdint>

#include "land/landscape.h"
#include "land/weather_grid.h"

// Class 0..6 at a location in location units; -1 after reporting "Land Unset" or
// "Weather Unset".
std::int32_t weather_class_at(const landscape* land, const weather_grid* weather,
                              std::int32_t location_x, std::int32_t location_y);

// Score of operator 0..12 at map cell (x, y), coordinates taken mod 256.
std::int32_t biology_value_at(const landscape& land, const weather_grid& weather, std::int32_t x,
                              std::int32_t y, std::int32_t op);
