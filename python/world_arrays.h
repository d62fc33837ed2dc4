// The world's state as NumPy arrays. Every array is a copy: it stays as it was when taken,
// however the world runs on (or is closed) afterwards.
//   - beings: one row a live being, in slot order; fields and units in being_row_dtype.
//   - land: (256, 256) uint8 heights indexed [y, x]; 128 and above is land.
//   - weather: (128, 128) int32 pressures indexed [y, x]; cell (x, y) lies over map cells
//     2x..2x+1, 2y..2y+1.
//   - brain: (32, 32, 32) uint8 cells indexed [z, y, x].
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>

#include "beings/world_record.h"

// The structured array of the live beings.
pybind11::array beings_array(const world& w);

// The island's heights.
pybind11::array land_array(const world& w);

// The weather's pressures.
pybind11::array weather_array(const world& w);

// The brain of the being in `slot` (below number_beings): its current cells, or with previous
// set the cells as they were before the latest step.
pybind11::array brain_array(const world& w, std::uint32_t slot, bool previous);
