// Island generation and the world clock.
#pragma once

#include <cstdint>

#include "land/landscape.h"

// Regrows the topography from the generator words (read, not changed); with reset set, first
// sets time, date and century to 0. scratch: 65536 bytes whose contents are lost.
void topography_generate(landscape& land, bool reset, std::uint8_t* scratch);

// One minute passes; days and centuries wrap. None: reports "Land Unset", changes nothing.
void land_clock_tick(landscape* land);

// Day and night bands of the minute of the day: band = time / 32; bands 11 and 36 are dawn and
// dusk, 12..35 day, the rest night.
constexpr std::uint32_t dawn_band = 11;
constexpr std::uint32_t dusk_band = 36;
inline std::uint32_t day_band(std::uint32_t time) {
  return time / 32;
}
