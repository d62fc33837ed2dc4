/*
 * Steps byte grids by a rule that weighs a cell, its six neighbours and its own value one step
 * earlier. For each being the pass picks a waking or sleeping triple, overwrites one random cell,
 * turns the triple into coefficients by mode and runs the step in place.
 */
#include "bench/naive_brain.h"

#include <cstddef>

#include "beings/being.h"
#include "beings/being_cycle.h"

namespace {

constexpr std::uint32_t cells = 32768;
constexpr std::uint32_t steps[3] = {1, 32, 1024};

}  // namespace

void naive_brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  const std::uint32_t a = c0;
  const std::uint32_t b = c2;
  const std::uint32_t c = std::uint32_t{c1} + c2;
  // The sweep works in place, so neighbours already passed give their new values and those ahead
  // their old ones; another order would give other bytes.
  for (std::uint32_t i = 0; i < cells; ++i) {
    std::uint32_t sum = 0;
    for (std::uint32_t d : steps) {
      sum += grid[(i + d) % cells];
      sum += grid[(i + cells - d) % cells];
    }
    const std::uint32_t value = grid[i];
    const std::uint32_t previous = grid[cells + i];
    grid[cells + i] = static_cast<std::uint8_t>(value);
    // Signed 32-bit arithmetic (wrapped in unsigned), shifted arithmetically: a negative total
    // floors, and the low 8 bits are kept.
    const auto total = static_cast<std::int32_t>(a * sum + c * value - b * previous);
    grid[i] = static_cast<std::uint8_t>(total >> 10);
  }
}

void naive_brains_cycle(const world& w, std::uint8_t mode, std::uint8_t* grids,
                        random_seed* seeds) {
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    const std::uint16_t* t = being_awake(w, i) != 0 ? &b.brain_state[0] : &b.brain_state[3];
    // Skipping before the draws leaves the seed and the grid untouched. In mode 3 this triple
    // would give (1024 * value) >> 10, which is value again.
    if (t[0] == 0 && t[1] == 1024 && t[2] == 0) continue;
    std::uint8_t* grid = grids + std::size_t{i} * 2 * cells;
    const std::uint16_t r1 = random_next(seeds[i]);
    const std::uint16_t r2 = random_next(seeds[i]);
    grid[r1 % cells] = static_cast<std::uint8_t>(r2 % 256);
    // In a mode other than 1, 2 or 3 the coefficients stay zero, so the step clears the current
    // half.
    std::uint16_t c0 = 0, c1 = 0, c2 = 0;
    if (mode == 3) {
      c0 = t[0];
      c1 = t[1];
      c2 = t[2];
    } else if (mode == 2) {
      c0 = static_cast<std::uint16_t>((t[0] * 9) >> 3);
      c1 = 82;
    } else if (mode == 1) {
      c1 = 500;
      c2 = static_cast<std::uint16_t>((t[2] * 5) >> 3);
    }
    naive_brain_step(grid, c0, c1, c2);
  }
}
