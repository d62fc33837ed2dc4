#include "beings/partner_search.h"

#include "beings/being.h"
#include "beings/sight.h"
#include "core/fixed_math.h"
#include "land/landscape.h"

namespace {

// Candidates sorted in one go; a longer run of slots is carried on a run at a time.
constexpr std::uint32_t run_slots = being_slots_most;

std::int32_t location_height(const landscape& land, std::int32_t x, std::int32_t y) {
  return topography_height(land, x >> 6, y >> 6);
}

// The search over slots first .. end - 1, end - first at most run_slots. Only candidates
// strictly nearer than the best so far that the eye faces can change it; they are looked at
// nearest first (the lower slot first at equal distance), and the first visible one is the
// answer, so the walks of the farther ones are never made. Candidates are sifted without
// branches: a sex or a distance is a coin toss that a branch would mispredict half the time.
partner_search partner_run(const world& w, std::uint32_t index, const sight_eye& eye,
                           partner_search so_far, std::uint32_t first, std::uint32_t end) {
  const being& b = w.beings[index];
  const std::uint32_t own_sex = being_gene(b, 0);
  const std::int32_t x = b.location_x;
  const std::int32_t y = b.location_y;
  std::uint64_t order[run_slots];  // distance << 32 | slot
  std::uint32_t count = 0;
  for (std::uint32_t j = first; j < end; ++j) {
    const being& other = w.beings[j];
    // Squared in unsigned, so no 16-bit location can overflow the sum.
    const std::uint32_t dx = static_cast<std::uint32_t>(x - other.location_x);
    const std::uint32_t dy = static_cast<std::uint32_t>(y - other.location_y);
    const std::uint32_t d = dx * dx + dy * dy;
    const std::uint32_t take =
        static_cast<std::uint32_t>(j != index) &
        static_cast<std::uint32_t>(being_gene(other, 0) != own_sex) &
        static_cast<std::uint32_t>(d < so_far.distance) &
        static_cast<std::uint32_t>(sight_eye_faces(eye, other.location_x, other.location_y));
    order[count] = std::uint64_t{d} << 32 | j;
    count += take;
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
  so_far.searched = end;
  return so_far;
}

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

partner_search partner_search_carry(const world& w, std::uint32_t index, partner_search so_far,
                                    std::uint32_t end) {
  if (so_far.searched >= end) return so_far;
  const sight_eye eye = sight_eye_of(w, index);
  for (std::uint32_t first = so_far.searched; first < end;) {
    const std::uint32_t last = end - first > run_slots ? first + run_slots : end;
    so_far = partner_run(w, index, eye, so_far, first, last);
    first = last;
  }
  return so_far;
}
