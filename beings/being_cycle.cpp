#include "beings/being_cycle.h"

#include "core/fixed_math.h"
#include "land/landscape.h"

namespace {

constexpr std::int32_t location_limit = 16383;
constexpr std::int32_t hungry_below = 1280;
constexpr std::int32_t old_age_years = 30;
constexpr std::int32_t old_age_blow = 2560;

// Height of the map cell under a location; negative locations wrap to the far column or row.
std::int32_t location_height(const landscape& land, std::int32_t x, std::int32_t y) {
  return topography_height(land, x >> 6, y >> 6);
}

// The edge rule: an overshoot lands exactly on the opposite edge, whatever its size.
std::uint16_t location_edge(std::int32_t v) {
  if (v > location_limit) return 0;
  if (v < 0) return location_limit;
  return static_cast<std::uint16_t>(v);
}

// Slope along heading f from the cell under (x, y) to its east and south neighbours;
// positive is downhill.
std::int32_t heading_slope(const landscape& land, std::int32_t x, std::int32_t y, std::uint32_t f) {
  const std::int32_t column = x >> 6;
  const std::int32_t row = y >> 6;
  const std::int32_t h = topography_height(land, column, row);
  const std::int32_t hx = topography_height(land, column + 1, row);
  const std::int32_t hy = topography_height(land, column, row + 1);
  return (((h - hx) * (heading_x(f) >> 5) + (h - hy) * (heading_y(f) >> 5)) >> 5) / 3;
}

// Age in whole years of 364 days. A birth before the last wrap of the day counter lies a
// century back, so the century goes onto the day difference, not onto the truncated years.
std::int32_t being_age_years(const landscape& land, const being& b) {
  std::int32_t days = static_cast<std::int32_t>(land.date) - b.date_of_birth;
  if (days < 0) days += static_cast<std::int32_t>(days_per_century);
  return days / static_cast<std::int32_t>(days_per_year);
}

// Reduces the counts to the smallest whole terms, one of them 1.
void sex_ratio_reduce(world& w, std::uint32_t females, std::uint32_t males) {
  if (females == males) {
    w.ratio_female = 1;
    w.ratio_male = 1;
  } else if (females == 0) {
    w.ratio_female = 0;
    w.ratio_male = 1;
  } else if (males == 0) {
    w.ratio_female = 1;
    w.ratio_male = 0;
  } else if (females > males) {
    w.ratio_female = females / males;
    w.ratio_male = 1;
  } else {
    w.ratio_female = 1;
    w.ratio_male = males / females;
  }
}

}  // namespace

std::int32_t being_awake(const world& w, std::uint32_t index) {
  const landscape& land = *w.land;
  const being& b = w.beings[index];
  const std::uint32_t band = land.time / 32u;
  if (band >= 11 && band <= 36) return 2;  // day, with dawn and dusk
  if (location_height(land, b.location_x, b.location_y) < water_line) return 2;
  return (b.energy < hungry_below || b.speed != 0) ? 1 : 0;
}

void beings_move(world& w) {
  const landscape& land = *w.land;
  std::uint32_t females = 0;
  std::uint32_t males = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    being& b = w.beings[i];
    std::int32_t e = b.energy;
    const bool female = being_is_female(b);
    if (being_awake(w, i) != 0) {
      const std::int32_t s = b.speed;
      const std::uint32_t f = b.facing;
      std::int32_t x = b.location_x;
      std::int32_t y = b.location_y;
      if (s > 0) {
        x += (s * (heading_x(f) >> 5)) >> 9;
        y += (s * (heading_y(f) >> 5)) >> 9;
        b.location_x = location_edge(x);
        b.location_y = location_edge(y);
      }
      // The slope is read where the move arrived, before the edge rule moved it across.
      const std::int32_t h = location_height(land, x, y);
      const std::int32_t slope = heading_slope(land, x, y, f);
      std::int32_t cost = ((512 - slope) * s) / 80;
      cost = (cost * cost) >> 9;
      e -= (cost + (h >= water_line ? 5 : 9)) >> 2;
    } else {
      b.speed = 0;
      e -= 1;
    }
    if (land.time == 0) {
      const std::int32_t age = being_age_years(land, b);
      if (age >= old_age_years) {
        const std::int32_t v = random_next(b.seed);
        if (v < age - (old_age_years - 1)) e -= old_age_blow;
      }
    }
    b.energy = static_cast<std::uint16_t>(e < 0 ? 0 : e);
    if (b.energy != 0) {
      if (female) {
        ++females;
      } else {
        ++males;
      }
    }
  }
  sex_ratio_reduce(w, females, males);
}

void being_nudge(being& b, std::int32_t amount, std::int32_t mode) {
  // Amounts come from the pointer and the keys; wrap rather than overflow on any input.
  const std::uint32_t a = static_cast<std::uint32_t>(amount);
  if (mode == 0) {
    b.facing = static_cast<std::uint8_t>((b.facing - a) & 255);
    return;
  }
  std::int32_t x = b.location_x;
  std::int32_t y = b.location_y;
  if (mode == 1) {
    const std::uint32_t step_x = a * static_cast<std::uint32_t>(heading_x(b.facing) >> 5);
    const std::uint32_t step_y = a * static_cast<std::uint32_t>(heading_y(b.facing) >> 5);
    x += static_cast<std::int32_t>(step_x) >> 9;
    y += static_cast<std::int32_t>(step_y) >> 9;
  } else if (mode == 2) {
    // 0 south, 1 north, 2 east, 3 west, each 100 units.
    if (amount < 2) {
      y = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) - (a * 200u - 100u));
    } else {
      x = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + (500u - a * 200u));
    }
  } else {
    return;
  }
  b.location_x = location_edge(x);
  b.location_y = location_edge(y);
}
