/*
 * Steps brains one cell at a time in plain arithmetic, giving the tests a result to hold the
 * engine's pass against. For each being in turn, the pass picks the awake or asleep triple, draws
 * twice from the being's seed to overwrite one cell, derives the mode's weights and sweeps the
 * grid. Grids and seeds change in place; a grid holds its current cells first, then as many
 * previous ones.
 */
#include "brain_slow_model.h"

namespace slow_model {

std::uint16_t random_next(Seed& seed) {
  std::uint32_t a = seed.w0;
  std::uint32_t b = seed.w1;
  // An all-zero state would only ever produce zeros, so it is replaced before stepping.
  if (a == 0 && b == 0) {
    a = 38386;
    b = 19883;
  }
  std::uint32_t w1 = b ^ (a >> 1);
  if (a % 2 == 1) w1 ^= 53288;
  seed.w0 = static_cast<std::uint16_t>(b);
  seed.w1 = static_cast<std::uint16_t>(w1 & 0xFFFF);
  return seed.w0;
}

int being_awake(const Land& land, const Being& being) {
  std::uint32_t band = land.time / 32;
  // Bands 11 to 36 are minutes 352 to 1183.
  if (band >= 11 && band <= 36) return 2;
  int column = (being.location_x >> 6) % 256;
  int row = (being.location_y >> 6) % 256;
  int height = land.topography[column + 256 * row];
  if (height < 128) return 2;
  if (being.energy < 1280 || being.speed != 0) return 1;
  return 0;
}

// Floor of n / 1024 for any sign: the arithmetic shift the rule asks for.
static std::int64_t floor_div_1024(std::int64_t n) {
  // Division truncates toward zero, so a negative remainder needs one less: -1 gives 0, then -1.
  std::int64_t q = n / 1024;
  if (n % 1024 != 0 && n < 0) q -= 1;
  return q;
}

void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  const std::int64_t a = c0;
  const std::int64_t b = c2;
  const std::int64_t c = static_cast<std::int64_t>(c1) + static_cast<std::int64_t>(c2);
  const int offsets[6] = {1, -1, 32, -32, 1024, -1024};
  // Ascending order is part of the result: lower neighbours are already new, higher ones still
  // old, except where indices wrap round the ends.
  for (int i = 0; i < cells; ++i) {
    std::int64_t sum = 0;
    for (int k = 0; k < 6; ++k) {
      int j = ((i + offsets[k]) % cells + cells) % cells;
      sum += grid[j];  // whatever the cell holds right now
    }
    std::int64_t value = grid[i];
    std::int64_t previous = grid[cells + i];
    grid[cells + i] = static_cast<std::uint8_t>(value);
    std::int64_t total = a * sum + c * value - b * previous;
    // |total| stays below 2^28 for any 16-bit weights and byte cells, so this 64-bit
    // sum is the signed 32-bit one exactly.
    std::int64_t shifted = floor_div_1024(total);
    std::int64_t low = ((shifted % 256) + 256) % 256;
    grid[i] = static_cast<std::uint8_t>(low);
  }
}

void coefficients_for_mode(std::uint8_t mode, const std::uint16_t t[3], std::uint16_t out[3]) {
  switch (mode) {
    case 3:
      out[0] = t[0];
      out[1] = t[1];
      out[2] = t[2];
      break;
    case 2:
      // Nine eighths can pass 16 bits and wraps: 65535 gives 73726, kept as 8190.
      out[0] = static_cast<std::uint16_t>(((static_cast<std::uint32_t>(t[0]) * 9) >> 3) % 65536);
      out[1] = 82;
      out[2] = 0;
      break;
    case 1:
      out[0] = 0;
      out[1] = 500;
      out[2] = static_cast<std::uint16_t>(((static_cast<std::uint32_t>(t[2]) * 5) >> 3) % 65536);
      break;
    default:
      out[0] = 0;
      out[1] = 0;
      out[2] = 0;
      break;
  }
}

void brains_cycle(const Land& land, std::vector<Being>& beings, std::uint8_t mode) {
  for (Being& being : beings) {
    const std::uint16_t* triple =
        being_awake(land, being) != 0 ? &being.brain_state[0] : &being.brain_state[3];
    // Tested on the raw triple before any draw, so a frozen being keeps its seed and both grid
    // halves in every mode.
    if (triple[0] == 0 && triple[1] == 1024 && triple[2] == 0) continue;
    std::uint16_t r1 = random_next(being.seed);
    std::uint16_t r2 = random_next(being.seed);
    being.grid[r1 % cells] = static_cast<std::uint8_t>(r2 & 255);
    std::uint16_t k[3];
    coefficients_for_mode(mode, triple, k);
    brain_step(being.grid, k[0], k[1], k[2]);
  }
}

}  // namespace slow_model
