#include "beings/brain.h"

#include <cstddef>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_cells.h"
#include "beings/brain_kernel.h"
#include "beings/brain_store.h"
#include "core/random.h"

namespace {

constexpr std::uint32_t bands_most = brain_regions_most / brain_band_lanes_most;

// One piece of the pass: one to three bands, stepped together on one thread. A band
// is never shared between threads: its lanes are bytes of the same cache lines.
struct pass_unit {
  brain_sweep_band bands[3];
  std::uint32_t count;
};

struct pass_plan {
  brain_kernel_kind kernel;
  pass_unit units[bands_most];
  std::uint8_t owners[bands_most];  // the thread each unit goes to
  // By region, and held still past the last region, so that every band has eight lanes of
  // weights.
  brain_lane_weights weights[brain_regions_most];
  // The noise of each region that steps: its cell and the value dropped there. The thread that
  // steps the band writes it, so the band's bytes stay in that thread's caches.
  std::uint16_t noise_cell[brain_regions_most];
  std::uint8_t noise_value[brain_regions_most];
};
static_assert(brain_regions_most % brain_band_lanes_most == 0);
static_assert(brain_band_lanes_most == brain_sweep_lanes);
static_assert(bands_most <= brain_units_most);  // each band's owner has its slot

void unit_run(void* context, std::uint32_t unit) {
  const pass_plan& plan = *static_cast<const pass_plan*>(context);
  const pass_unit& u = plan.units[unit];
  for (std::uint32_t j = 0; j < u.count; ++j) {
    const brain_sweep_band& band = u.bands[j];
    const auto first = static_cast<std::uint32_t>(band.weights - plan.weights);
    for (std::uint32_t k = 0; k < band.stride; ++k) {
      if (band.weights[k].keep == 0) continue;
      band.current[std::size_t{plan.noise_cell[first + k]} * band.stride + k] =
          plan.noise_value[first + k];
    }
  }
  brain_bands_step(plan.kernel, u.bands, u.count);
}

// Whether any lane of the band steps.
bool band_steps(const pass_plan& plan, const brain_band& band) {
  for (std::uint32_t k = 0; k < band.lanes; ++k) {
    if (plan.weights[band.first_region + k].keep != 0) return true;
  }
  return false;
}

// The bands with lanes to step, `count` of them, shared out among `threads` threads: each takes
// a run of neighbouring bands, the same run every pass while the bands with work stay the same,
// so a band's bytes stay in one core's caches. The runs differ by one band at most, the longer
// ones first: so the store's last band, narrow and cheap, ends up in a shorter run. Runs go to
// the workers from the last started down, and the last run, the lightest, to the calling
// thread, which also does the pass's beside work: the first worker started is the one most
// often left on the caller's core by the system.
// A thread steps its bands two at a time, or three for an odd run, in one sweep where their
// chains overlap. The units' count.
std::uint32_t plan_units(pass_plan& plan, const brain_band* bands, std::uint32_t count,
                         std::uint32_t threads) {
  const std::uint32_t each = count / threads;
  const std::uint32_t longer = count % threads;
  std::uint32_t units = 0;
  std::uint32_t k = 0;
  for (std::uint32_t run = 0; run < threads; ++run) {
    const std::uint32_t end = k + each + (run < longer ? 1 : 0);
    const auto owner = static_cast<std::uint8_t>(threads - 1 - run);
    while (k < end) {
      pass_unit& u = plan.units[units];
      plan.owners[units] = owner;
      ++units;
      const std::uint32_t left = end - k;
      u.count = left == 3 ? 3 : left >= 2 ? 2 : 1;
      for (std::uint32_t j = 0; j < u.count; ++j, ++k) {
        u.bands[j] = {bands[k].current, bands[k].previous, bands[k].lanes,
                      &plan.weights[bands[k].first_region]};
      }
    }
  }
  return units;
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
  const brain_sweep_band band = {grid, grid + brain_cell_count, 1, &k};
  brain_bands_step(brain_kernel_best(), &band, 1);
}

void brains_cycle(world& w, brain_mode mode, brain_workers* workers, brain_pass_beside beside) {
  if (w.max_beings == 0 || w.max_beings > brain_regions_most) {
    if (beside.run != nullptr) beside.run(beside.context);
    return;
  }
  pass_plan plan;
  plan.kernel = workers != nullptr ? workers->kernel : brain_kernel_best();
  for (brain_lane_weights& k : plan.weights) k = brain_lane_weights_still();

  // A brain's step reads only its own grid and coefficients, the noise only its own seed, and
  // no two slots share a grid, so the noise of every being can be drawn first, and each grid
  // take its noise and its step after, in any grouping and on any thread.
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    being& b = w.beings[i];
    const std::uint16_t* triple = being_awake(w, i) != 0 ? &b.brain_state[0] : &b.brain_state[3];
    // This triple would leave the cube as it is: such a brain is frozen, and draws nothing.
    if (triple[0] == 0 && triple[1] == 1024 && triple[2] == 0) continue;

    const std::uint16_t r1 = random_next(b.seed);
    const std::uint16_t r2 = random_next(b.seed);
    plan.noise_cell[b.brain] = static_cast<std::uint16_t>(r1 & (brain_cell_count - 1));
    plan.noise_value[b.brain] = static_cast<std::uint8_t>(r2 & 255);
    plan.weights[b.brain] = pass_weights(triple, mode);
  }

  brain_band working[bands_most];
  std::uint32_t count = 0;
  const std::uint32_t bands = brain_store_band_count(w.max_beings);
  for (std::uint32_t k = 0; k < bands; ++k) {
    const brain_band band = brain_store_band(w.brain_store, w.max_beings, k);
    if (band_steps(plan, band)) working[count++] = band;
  }
  const std::uint32_t units = plan_units(plan, working, count, brain_workers_threads(workers));
  // Which thread steps each band, for work on its bytes after the pass (the Brain view's).
  if (workers != nullptr) {
    for (std::uint8_t& owner : workers->band_owner) owner = brain_owner_any;
    for (std::uint32_t u = 0; u < units; ++u) {
      for (std::uint32_t j = 0; j < plan.units[u].count; ++j) {
        const auto first =
            static_cast<std::uint32_t>(plan.units[u].bands[j].weights - plan.weights);
        workers->band_owner[first / brain_band_lanes_most] = plan.owners[u];
      }
    }
  }
  brain_workers_run(workers, {unit_run, &plan, units, plan.owners, beside.run, beside.context});
}

std::uint8_t brain_pass_owner(const world& w, const brain_workers* workers, std::uint32_t slot) {
  if (workers == nullptr || slot >= w.max_beings || w.beings[slot].brain >= brain_regions_most)
    return brain_owner_any;
  return workers->band_owner[w.beings[slot].brain / brain_band_lanes_most];
}
