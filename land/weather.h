// The pressure field: settled from the relief when a world opens, stepped twice a cycle.
#pragma once

#include <cstdint>

#include "core/error_report.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

// Builds pressures and forcings from the topography and runs 256 steps, starting from a
// change total of 0. Missing arguments report "Land Unset", then "Weather Unset".
void weather_settle(diagnostics& report, const landscape* land, weather_grid* weather);

// One in-place sweep; the change found around (i, j) goes to cell (j, i).
// None: reports "Weather Unset".
void weather_step(diagnostics& report, weather_grid* weather);

// Pressure of cell (x, y), x and y in 0..127; -1 after reporting "Weather Unset" or
// "Weather Location Out".
std::int32_t weather_pressure_at(diagnostics& report, const weather_grid* weather, std::int32_t x,
                                 std::int32_t y);
