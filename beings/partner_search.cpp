#include "beings/partner_search.h"

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/sight.h"
#include "core/fixed_math.h"
#include "land/landscape.h"

namespace {

constexpr std::uint32_t gene_values = 4;

}  // namespace

bool being_seeks_partner(const world& w, std::uint32_t index) {
  const landscape& land = *w.land;
  const being& b = w.beings[index];
  const std::int32_t x = b.location_x;
  const std::int32_t y = b.location_y;
  if (location_height(land, x, y) < water_line) return false;
  return location_height(land, x + (heading_x(b.facing) >> 7), y + (heading_y(b.facing) >> 7)) >=
         water_line;
}

void partner_candidates_gather(const world& w, std::uint32_t first, std::uint32_t end,
                               partner_candidates& into) {
  into.first = first;
  into.end = end;
  std::uint32_t count[gene_values] = {};
  for (std::uint32_t j = first; j < end; ++j) ++count[being_gene(w.beings[j], 0)];
  into.gene_start[0] = 0;
  for (std::uint32_t g = 0; g < gene_values; ++g)
    into.gene_start[g + 1] = into.gene_start[g] + count[g];
  std::uint32_t next[gene_values];
  for (std::uint32_t g = 0; g < gene_values; ++g) next[g] = into.gene_start[g];
  for (std::uint32_t j = first; j < end; ++j) {
    const being& b = w.beings[j];
    const std::uint32_t k = next[being_gene(b, 0)]++;
    into.x[k] = b.location_x;
    into.y[k] = b.location_y;
    into.slot[k] = j;
  }
}

// Only candidates of another gene 0 that are strictly nearer than the best so far and that
// the eye faces can change the search; they are looked at nearest first (the lower slot first
// at equal distance), and the first visible one is the answer, so the walks of the farther
// ones are never made. They are sifted without branches: a distance is a coin toss that a
// branch would mispredict half the time.
partner_search partner_search_among(const world& w, std::uint32_t index, partner_search so_far,
                                    const partner_candidates& candidates) {
  const being& b = w.beings[index];
  const std::uint32_t own_sex = being_gene(b, 0);
  const sight_eye eye = sight_eye_of(w, index);
  const std::int32_t x = b.location_x;
  const std::int32_t y = b.location_y;
  std::uint64_t order[being_slots_most];  // distance << 32 | slot
  std::uint32_t count = 0;
  for (std::uint32_t g = 0; g < gene_values; ++g) {
    if (g == own_sex) continue;  // the searcher itself is among these
    for (std::uint32_t k = candidates.gene_start[g]; k < candidates.gene_start[g + 1]; ++k) {
      // Squared in unsigned, so no 16-bit location can overflow the sum.
      const std::uint32_t dx = static_cast<std::uint32_t>(x - candidates.x[k]);
      const std::uint32_t dy = static_cast<std::uint32_t>(y - candidates.y[k]);
      const std::uint32_t d = dx * dx + dy * dy;
      const std::uint32_t take =
          static_cast<std::uint32_t>(d < so_far.distance) &
          static_cast<std::uint32_t>(sight_eye_faces(eye, candidates.x[k], candidates.y[k]));
      order[count] = std::uint64_t{d} << 32 | candidates.slot[k];
      count += take;
    }
  }
  // The nearest left, looked at and dropped until one is seen: most searches end within a
  // few looks, so a whole sort would cost more than it saves.
  while (count > 0) {
    std::uint32_t at = 0;
    for (std::uint32_t k = 1; k < count; ++k) at = order[k] < order[at] ? k : at;
    const auto j = static_cast<std::uint32_t>(order[at]);
    const being& other = w.beings[j];
    if (sight_eye_sees(eye, other.location_x, other.location_y) == 1) {
      so_far.distance = static_cast<std::uint32_t>(order[at] >> 32);
      so_far.slot = j;
      break;
    }
    order[at] = order[--count];
  }
  so_far.searched = candidates.end;
  return so_far;
}

partner_search partner_search_carry(const world& w, std::uint32_t index, partner_search so_far,
                                    std::uint32_t end) {
  partner_candidates candidates;
  // A longer run of slots than a gathering holds is carried on a run at a time.
  while (so_far.searched < end) {
    const std::uint32_t first = so_far.searched;
    const std::uint32_t last = end - first > being_slots_most ? first + being_slots_most : end;
    partner_candidates_gather(w, first, last, candidates);
    so_far = partner_search_among(w, index, so_far, candidates);
  }
  return so_far;
}
