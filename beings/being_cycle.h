// The being cycle: waking, moving and paying for slopes, steering toward partners and land.
#pragma once

#include <cstdint>

#include "beings/being.h"
#include "beings/partner_search.h"
#include "beings/world_record.h"

// Height of the map cell under a location (64 units a cell); negative locations wrap to the
// far column or row.
std::int32_t location_height(const landscape& land, std::int32_t x, std::int32_t y);

// 0 asleep, 1 awake at night, 2 awake by day or in water. Reads only.
std::int32_t being_awake(const world& w, std::uint32_t index);

// Moves every being, charges energy for slopes and old age, recomputes the sex ratio.
void beings_move(world& w);

// The built-in behaviour of awake being `index`; may set sighting_flag and give birth.
void being_steer(world& w, std::uint32_t index);

// being_steer with its partner search carried on from `so_far` (beings/partner_search.h),
// found on the world as it stands; partner_search_start gives being_steer itself.
void being_steer_from(world& w, std::uint32_t index, partner_search so_far);

// How being_nudge moves a being by hand.
enum class nudge_kind : std::int32_t {
  turn = 0,     // facing becomes facing - amount
  advance = 1,  // amount along the facing (negative: backward)
  axis = 2,     // 100 units along a map axis: amount 0 south, 1 north, 2 east, 3 west
};

// Moves or turns the being as the kind says; only its location or facing changes.
void being_nudge(being& b, std::int32_t amount, nudge_kind kind);
