/*
 * Counts females by scanning the live beings afresh on each call, keeping no tally.
 */
#include "beings/population.h"

#include "beings/being.h"

std::uint32_t beings_female_count(const world& w) {
  std::uint32_t females = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    if (being_is_female(w.beings[i])) ++females;
  }
  return females;
}
