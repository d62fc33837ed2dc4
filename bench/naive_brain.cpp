#include "bench/naive_brain.h"

#include <cstddef>

#include "beings/being.h"
#include "beings/being_cycle.h"

namespace {

constexpr std::int32_t cells = 32768;
constexpr std::int32_t steps[3] = {1, 32, 1024};

}  // namespace

void naive_brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  const std::int64_t a = c0;
  const std::int64_t b = c2;
  const std::int64_t c = std::int64_t{c1} + c2;
  for (std::int32_t i = 0; i < cells; ++i) {
    std::int64_t sum = 0;
    for (std::int32_t d : steps) {
      sum += grid[(i + d) % cells];
      sum += grid[(i - d + cells) % cells];
    }
    const std::int64_t value = grid[i];
    const std::int64_t previous = grid[cells + i];
    grid[cells + i] = static_cast<std::uint8_t>(value);
    // The rule's sum always fits 32 bits; the floor of a negative quotient is taken by hand.
    const std::int64_t total = a * sum + c * value - b * previous;
    std::int64_t floored = total / 1024;
    if (total % 1024 != 0 && total < 0) floored -= 1;
    grid[i] = static_cast<std::uint8_t>(((floored % 256) + 256) % 256);
  }
}

void naive_brains_cycle(const world& w, std::uint8_t mode, std::uint8_t* grids,
                        random_seed* seeds) {
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    const std::uint16_t* t = being_awake(w, i) != 0 ? &b.brain_state[0] : &b.brain_state[3];
    if (t[0] == 0 && t[1] == 1024 && t[2] == 0) continue;
    std::uint8_t* grid = grids + std::size_t{i} * 2 * cells;
    const std::uint16_t r1 = random_next(seeds[i]);
    const std::uint16_t r2 = random_next(seeds[i]);
    grid[r1 % cells] = static_cast<std::uint8_t>(r2 % 256);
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
