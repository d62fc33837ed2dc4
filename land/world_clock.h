// The world clock inside the landscape record: minutes of the day, days of the century and
// centuries. One cycle is one minute.
#pragma once

#include <cstdint>

#include "core/error_report.h"
#include "land/landscape.h"

constexpr std::uint32_t minutes_per_day = 1440;
constexpr std::uint32_t days_per_century = 36400;
constexpr std::uint32_t days_per_year = 364;

// One minute passes; days and centuries wrap. None: reports "Land Unset", changes nothing.
void land_clock_tick(diagnostics& report, landscape* land);

// Days from `date` to `today`, both days of the century. A date past today lies before the
// last wrap of the day counter, a century back. The age of a being, in the cycle and the XML.
inline std::int32_t clock_days_since(std::uint16_t today, std::uint16_t date) {
  std::int32_t days = static_cast<std::int32_t>(today) - static_cast<std::int32_t>(date);
  if (days < 0) days += static_cast<std::int32_t>(days_per_century);
  return days;
}

// Day and night bands of the minute of the day: band = time / 32; bands 11 and 36 are dawn and
// dusk, 12..35 day, the rest night.
constexpr std::uint32_t dawn_band = 11;
constexpr std::uint32_t dusk_band = 36;
inline std::uint32_t day_band(std::uint32_t time) {
  return time / 32;
}
