#include "beings/being_cycle.h"

#include "beings/being_birth.h"
#include "core/fixed_math.h"
#include "land/landscape.h"
#include "land/world_clock.h"

namespace {

constexpr std::int32_t hungry_below = 1280;
constexpr std::int32_t full_from = 3840;
constexpr std::int32_t meal = 240;
constexpr std::int32_t speed_limit = 39;
constexpr std::int32_t swimming_speed = 12;
constexpr std::int32_t old_age_years = 30;
constexpr std::int32_t old_age_blow = 2560;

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

// Age in whole years of 364 days. The century goes onto the day difference, not onto the
// truncated years.
std::int32_t being_age_years(const landscape& land, const being& b) {
  return clock_days_since(land.date, b.date_of_birth) / static_cast<std::int32_t>(days_per_year);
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

std::int32_t location_height(const landscape& land, std::int32_t x, std::int32_t y) {
  return topography_height(land, x >> 6, y >> 6);
}

std::int32_t being_awake(const world& w, std::uint32_t index) {
  const landscape& land = *w.land;
  const being& b = w.beings[index];
  const std::uint32_t band = day_band(land.time);
  if (band >= dawn_band && band <= dusk_band) return 2;  // day, with dawn and dusk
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

void being_steer(world& w, std::uint32_t index) {
  being_steer_from(w, index, partner_search_start);
}

void being_steer_from(world& w, std::uint32_t index, partner_search so_far) {
  const landscape& land = *w.land;
  being& b = w.beings[index];
  const std::int32_t x = b.location_x;
  const std::int32_t y = b.location_y;
  std::int32_t s = b.speed;
  std::int32_t e = b.energy;
  std::uint32_t f = b.facing;
  std::uint8_t flags = 0;
  const std::int32_t h = location_height(land, x, y);
  const bool water = h < water_line;
  bool hungry = e < hungry_below;
  const std::int32_t a = being_awake(w, index);

  std::int32_t target = (heading_slope(land, x, y, f) + 280) >> 4;  // 17 on the flat
  // Standing still on land it goes on eating until nearly full.
  if (s == 0 && a != 0 && !water) hungry = e < full_from;

  if (a != 0) flags |= state_awake;
  if (hungry) flags |= state_hungry;
  if (water) flags |= state_swimming;
  if (s != 0) flags |= state_moving;

  // On land with land about three cells ahead.
  if (being_seeks_partner(w, index)) {
    // The slots so_far has not covered: all of them, or the children born since it was made.
    const partner_search found = partner_search_carry(w, index, so_far, w.number_beings);
    const std::uint32_t partner = found.slot;
    const std::uint32_t best = found.distance;
    if (partner == partner_none) {
      b.speak = 0;
    } else {
      const being& p = w.beings[partner];
      f = facing_toward(p.location_x - x, p.location_y - y, static_cast<std::uint8_t>(f), 3);
      if (being_is_female(b) && best < 3 && b.date_of_birth + 30 < land.date) {
        // The child takes the facing still stored in the record, not the turn just made.
        being_birth_child(w, index, p.id_number);
        flags |= state_reproducing;
      }
      b.speak = 1;
      flags |= state_speaking;
      w.sighting_flag = 1;
    }
  } else {
    // Out of the water, or away from it: four narrowing looks to either side.
    for (std::uint32_t k = 5; k >= 2; --k) {
      const std::uint32_t fa = (f + k) & 255;
      const std::uint32_t fb = (f - k) & 255;
      const std::int32_t ha =
          location_height(land, x + (heading_x(fa) >> 7), y + (heading_y(fa) >> 7));
      const std::int32_t hb =
          location_height(land, x + (heading_x(fb) >> 7), y + (heading_y(fb) >> 7));
      f = hb > ha ? fb : fa;
    }
    target >>= 1;
  }

  if (hungry && !water && s == 0) {
    e += meal;
    flags |= state_eating;
  }

  if (target < 0) target = 0;
  if (target > speed_limit) target = speed_limit;
  if (water) target = swimming_speed;
  // Only a sated being by day keeps moving on land; a hungry swimmer slows with its energy.
  if (!(a == 2 && !hungry)) target = water ? e >> 7 : 0;

  if (target > s) s += 1;
  for (std::int32_t n = 0; n < 3; ++n) {
    if (target < s) s -= 1;
  }

  const std::int32_t r = static_cast<std::int32_t>(random_next(b.seed) & 7) - 4;
  if (r != -4) f = (f + static_cast<std::uint32_t>(r)) & 255;

  b.facing = static_cast<std::uint8_t>(f);
  b.energy = static_cast<std::uint16_t>(e);
  b.speed = static_cast<std::uint8_t>(s);
  b.state = flags;
}

void being_nudge(being& b, std::int32_t amount, nudge_kind kind) {
  // Amounts come from the pointer and the keys; wrap rather than overflow on any input.
  const std::uint32_t a = static_cast<std::uint32_t>(amount);
  if (kind == nudge_kind::turn) {
    b.facing = static_cast<std::uint8_t>((b.facing - a) & 255);
    return;
  }
  std::int32_t x = b.location_x;
  std::int32_t y = b.location_y;
  if (kind == nudge_kind::advance) {
    const std::uint32_t step_x = a * static_cast<std::uint32_t>(heading_x(b.facing) >> 5);
    const std::uint32_t step_y = a * static_cast<std::uint32_t>(heading_y(b.facing) >> 5);
    x += static_cast<std::int32_t>(step_x) >> 9;
    y += static_cast<std::int32_t>(step_y) >> 9;
  } else if (kind == nudge_kind::axis) {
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
