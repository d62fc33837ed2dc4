// Births and inheritance.
//   - every random choice comes from a local seed that the birth owns; the order of the draws
//     below is what makes equal seeds give equal beings, so it must not change.
//   - a birth never fills the last slot, and a refused birth touches nothing.
//   - a birth takes the slot's brain reference as it is: each region is held by exactly one
//     slot at all times.
#include "beings/being_birth.h"

#include "land/landscape.h"

namespace {

constexpr std::uint16_t first_generation_second_word = 58483;
constexpr std::uint32_t placement_picks = 20;
constexpr std::uint16_t brain_state_at_birth[6] = {171, 0, 146, 86, 501, 73};

void draws_discard(random_seed& seed, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) random_next(seed);
}

bool being_table_full(const world& w) {
  return static_cast<std::uint64_t>(w.number_beings) + 1 >= w.max_beings;
}

// The part both forms share: three more draws, then the record in slot number_beings. The
// slot keeps its brain reference and whatever that grid holds.
void birth_complete(world& w, random_seed& local, std::uint16_t location_x,
                    std::uint16_t location_y, std::uint8_t facing, std::uint16_t id_number) {
  draws_discard(local, 3);
  being& b = w.beings[w.number_beings];
  b.location_x = location_x;
  b.location_y = location_y;
  b.facing = facing;
  b.speed = 0;
  b.energy = being_birth_energy;
  b.id_number = id_number;
  b.date_of_birth = w.land->date;
  b.speak = 0;
  b.seed = local;
  for (std::uint32_t k = 0; k < 6; ++k) b.brain_state[k] = brain_state_at_birth[k];
  b.unused_30[0] = b.unused_30[1] = 0;
  b.state = 0;
  b.unused_37[0] = b.unused_37[1] = b.unused_37[2] = 0;
  w.number_beings += 1;
}

}  // namespace

void being_birth_first_generation(world& w, std::uint16_t seed_word) {
  if (being_table_full(w)) return;
  random_seed local = {{seed_word, first_generation_second_word}};
  draws_discard(local, 3);

  // x before y; only the first nineteen picks must be on land, the twentieth is kept anyway
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  for (std::uint32_t pick = 1; pick <= placement_picks; ++pick) {
    x = static_cast<std::uint16_t>((random_next(local) & 4095) * 4);
    y = static_cast<std::uint16_t>((random_next(local) & 4095) * 4);
    if (pick == placement_picks || topography_height(*w.land, x / 64, y / 64) >= water_line) break;
  }

  // OR 2 gives each parent gene 0 of 2 or 3
  const std::uint16_t father = static_cast<std::uint16_t>(random_next(local) | 2);
  const std::uint16_t mother = static_cast<std::uint16_t>(random_next(local) | 2);
  const std::uint16_t id_number = genetics_mix(mother, father, local);
  const std::uint8_t facing = static_cast<std::uint8_t>(random_next(local) & 255);
  birth_complete(w, local, x, y, facing, id_number);
}

void being_birth_child(world& w, std::uint32_t mother, std::uint16_t father_genome) {
  if (being_table_full(w)) return;
  being& m = w.beings[mother];
  random_seed local = m.seed;

  // Stir in the father and the minute of the day; w[1] is the word the next draw returns.
  draws_discard(local, 3);
  local.w[1] = father_genome;
  draws_discard(local, 2);
  local.w[1] = w.land->time;
  draws_discard(local, 4);
  const std::uint16_t r = random_next(local);

  std::uint16_t id_number = genetics_mix(m.id_number, father_genome, local);

  if (w.ratio_female != w.ratio_male) {
    // 64 bits: the sum of two 32-bit terms must not wrap to a zero divisor
    const std::uint64_t sum = static_cast<std::uint64_t>(w.ratio_female) + w.ratio_male;
    const std::uint64_t k = (static_cast<std::uint64_t>(r) >> 2) % sum;
    bool female = w.ratio_female < w.ratio_male;
    if (k == 0) female = !female;
    id_number = static_cast<std::uint16_t>((id_number & 65532) + (female ? 3 : 2));
  }

  m.seed = local;
  birth_complete(w, local, m.location_x, m.location_y, m.facing, id_number);
}

std::uint16_t gene_inherit(std::uint32_t gene, random_seed& seed) {
  switch (gene & 3) {
    case 0:
      return 0;
    case 3:
      return 1;
    default: {
      const std::uint32_t v = random_next(seed);
      const std::uint32_t w = random_next(seed);
      return static_cast<std::uint16_t>((v >> (w & 15)) & 1);
    }
  }
}

std::uint16_t genetics_mix(std::uint16_t mother_genome, std::uint16_t father_genome,
                           random_seed& seed) {
  std::uint32_t child = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    // the father's allele is drawn first
    const std::uint32_t from_father = gene_inherit(father_genome >> (2 * k), seed);
    const std::uint32_t from_mother = gene_inherit(mother_genome >> (2 * k), seed);
    const std::uint32_t alleles = from_father + from_mother;
    const std::uint32_t gene = alleles == 0 ? 0 : alleles + 1;
    child |= gene << (2 * k);
  }
  return static_cast<std::uint16_t>(child);
}
