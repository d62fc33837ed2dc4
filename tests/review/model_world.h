// The engine's world as the slow model takes it: the land it reads and the live beings, each on
// the model's own copy of its brain region.
#pragma once

#include <cstdint>
#include <vector>

#include "beings/being.h"
#include "beings/world_record.h"
#include "land/landscape.h"
#include "review/brain_slow_model.h"
#include "review/review_cases.h"

namespace review {

inline slow_model::Land model_land(const world& w) {
  return slow_model::Land{landscape_topography(*w.land), w.land->time};
}

// The beings 0 .. number_beings - 1 as they stand, each on regions[its brain].
inline std::vector<slow_model::Being> model_beings(const world& w, std::vector<bytes>& regions) {
  std::vector<slow_model::Being> beings;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    slow_model::Being m{};
    m.location_x = b.location_x;
    m.location_y = b.location_y;
    m.energy = b.energy;
    m.speed = b.speed;
    m.seed = slow_model::Seed{b.seed.w[0], b.seed.w[1]};
    for (int k = 0; k < 6; ++k) m.brain_state[k] = b.brain_state[k];
    m.grid = regions[b.brain].data();
    beings.push_back(m);
  }
  return beings;
}

}  // namespace review
