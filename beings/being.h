// The being record: one simulated ape.
//   - 40 bytes in the being table; the first 30 are the saved part.
//   - locations: 64 units per map cell, 0..16383; the cell is (location_x / 64, location_y / 64).
//   - facing: a byte, 256 to the full turn (see core/fixed_math.h).
//   - id_number: the genome, eight 2-bit genes, gene k in bits 2k..2k+1; gene 0 is the sex,
//     3 female, anything else male.
//   - brain: the region number of the being's brain grid in the world block. References are
//     only ever exchanged between slots, so the slots always hold every region exactly once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/random.h"

constexpr std::uint16_t being_birth_energy = 3855;
constexpr std::int32_t location_limit = 16383;  // the largest location on either axis
constexpr std::uint32_t being_saved_bytes = 30;

// The state flags; 0 reads asleep.
enum being_state_flag : std::uint8_t {
  state_awake = 1,
  state_hungry = 2,
  state_swimming = 4,
  state_eating = 8,
  state_moving = 16,
  state_speaking = 32,
  state_reproducing = 64,
};

struct being {
  std::uint16_t location_x;
  std::uint16_t location_y;
  std::uint8_t facing;
  std::uint8_t speed;    // 0..39
  std::uint16_t energy;  // 0 is dead
  std::uint16_t id_number;
  std::uint16_t date_of_birth;  // the landscape date of the birth day
  std::uint16_t speak;
  random_seed seed;
  std::uint16_t brain_state[6];  // awake triple, then asleep triple
  std::uint8_t unused_30[2];
  std::uint32_t brain;  // region number in the brain area
  std::uint8_t state;
  std::uint8_t unused_37[3];
};
static_assert(sizeof(being) == 40);
static_assert(offsetof(being, location_x) == 0);
static_assert(offsetof(being, location_y) == 2);
static_assert(offsetof(being, facing) == 4);
static_assert(offsetof(being, speed) == 5);
static_assert(offsetof(being, energy) == 6);
static_assert(offsetof(being, id_number) == 8);
static_assert(offsetof(being, date_of_birth) == 10);
static_assert(offsetof(being, speak) == 12);
static_assert(offsetof(being, seed) == 14);
static_assert(offsetof(being, brain_state) == 18);
static_assert(offsetof(being, brain) == 32);
static_assert(offsetof(being, state) == 36);

// Gene k (0..7) of the being's genome, 0..3: the copies it carries of one allele.
inline std::uint32_t being_gene(const being& b, std::uint32_t k) {
  return (static_cast<std::uint32_t>(b.id_number) >> (2 * k)) & 3;
}
// Gene 0 is the sex: 3 is female, any other value male.
inline bool being_is_female(const being& b) {
  return being_gene(b, 0) == 3;
}
