#include "beings/brain.h"

#include <cstddef>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_cells.h"
#include "beings/brain_kernel.h"
#include "beings/brain_store.h"
#include "core/random.h"

namespace {

constexpr std::uint32_t units_most = brain_regions_most / brain_band_lanes_most;

// One piece of the pass: 16 or 8 lanes of one band, or none, stepped together on one thread. A band
// is never shared between threads: its lanes are bytes of the same cache lines. Lanes past the
// band's own (in its last band) are held still: the kernel rewrites those bytes as they are.
struct pass_unit {
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint32_t stride;
  std::uint32_t width;
  std::uint32_t owned;  // the lanes of the band among the width
  brain_lane_weights weights[brain_band_lanes_most];
};

struct pass_plan {
  brain_kernel_kind kernel;
  pass_unit units[units_most];                     // by band
  brain_lane_weights weights[brain_regions_most];  // by region
};

void unit_run(void* context, std::uint32_t unit) {
  const pass_plan& plan = *static_cast<const pass_plan*>(context);
  const pass_unit& u = plan.units[unit];
  if (u.width == 0) return;  // a band with nothing to step
  brain_lanes_step(plan.kernel, u.current, u.previous, u.stride, u.width, u.owned, u.weights);
}

bool lanes_still(const brain_lane_weights* weights, std::uint32_t count) {
  for (std::uint32_t k = 0; k < count; ++k) {
    if (weights[k].keep != 0) return false;
  }
  return true;
}

// The band's lanes that need stepping: 16, or 8 when either half would only be held still.
void plan_band(pass_unit& u, const pass_plan& plan, const brain_band& band) {
  brain_lane_weights lanes[brain_band_lanes_most];
  for (std::uint32_t k = 0; k < brain_band_lanes_most; ++k) {
    lanes[k] = k < band.lanes ? plan.weights[band.first_region + k] : brain_lane_weights_still();
  }
  u.width = 0;
  if (lanes_still(lanes, brain_band_lanes_most)) return;
  std::uint32_t first = 0;
  std::uint32_t width = brain_band_lanes_most;
  if (lanes_still(lanes + 8, 8)) {
    width = 8;
  } else if (lanes_still(lanes, 8)) {
    first = 8;
    width = 8;
  }
  u.current = band.current + first;
  u.previous = band.previous + first;
  u.stride = band.lanes;
  u.width = width;
  u.owned = band.lanes - first < width ? band.lanes - first : width;
  for (std::uint32_t k = 0; k < brain_band_lanes_most; ++k) {
    u.weights[k] =
        first + k < brain_band_lanes_most ? lanes[first + k] : brain_lane_weights_still();
  }
}

brain_lane_weights pass_weights(const std::uint16_t* triple, brain_mode mode) {
  switch (mode) {
    case brain_mode::triple:
      return brain_lane_weights_make(triple[0], triple[1], triple[2]);
    case brain_mode::excited:
      return brain_lane_weights_make(
          static_cast<std::uint16_t>((static_cast<std::uint32_t>(triple[0]) * 9) >> 3), 82, 0);
    case brain_mode::damped:
      return brain_lane_weights_make(
          0, 500, static_cast<std::uint16_t>((static_cast<std::uint32_t>(triple[2]) * 5) >> 3));
    default:
      return brain_lane_weights_make(0, 0, 0);  // every current cell becomes 0
  }
}

}  // namespace

void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  const brain_lane_weights k = brain_lane_weights_make(c0, c1, c2);
  brain_lanes_step(brain_kernel_best(), grid, grid + brain_cell_count, 1, 1, 1, &k);
}

void brains_cycle(world& w, brain_mode mode, brain_workers* workers) {
  if (w.max_beings == 0 || w.max_beings > brain_regions_most) return;
  pass_plan plan;
  plan.kernel = workers != nullptr ? workers->kernel : brain_kernel_best();
  for (std::uint32_t r = 0; r < w.max_beings; ++r) plan.weights[r] = brain_lane_weights_still();

  // A brain's step reads only its own grid and coefficients, the noise only its own seed, and
  // no two slots share a grid, so the noise of every being can go first and the steps after,
  // in any grouping and on any thread.
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    being& b = w.beings[i];
    const std::uint16_t* triple = being_awake(w, i) != 0 ? &b.brain_state[0] : &b.brain_state[3];
    // This triple would leave the cube as it is: such a brain is frozen, and draws nothing.
    if (triple[0] == 0 && triple[1] == 1024 && triple[2] == 0) continue;

    const std::uint16_t r1 = random_next(b.seed);
    const std::uint16_t r2 = random_next(b.seed);
    brain_cell_write(w, i, r1, static_cast<std::uint8_t>(r2 & 255));
    plan.weights[b.brain] = pass_weights(triple, mode);
  }

  std::uint8_t* area = w.brain_store;
  const std::uint32_t bands = brain_store_band_count(w.max_beings);
  // Unit k is band k, every cycle, so a band goes to the same thread each time.
  for (std::uint32_t k = 0; k < bands; ++k) {
    plan_band(plan.units[k], plan, brain_store_band(area, w.max_beings, k));
  }
  brain_workers_run(workers, {unit_run, &plan, bands});
}
