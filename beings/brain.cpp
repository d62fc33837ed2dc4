#include "beings/brain.h"

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_cells.h"
#include "core/random.h"
#include "core/world_block.h"

namespace {

constexpr std::uint32_t ring_mask = brain_cells - 1;
constexpr std::uint32_t plane = 1024;
constexpr std::uint32_t row = 32;

static_assert(brain_cells == brain_cell_count && 2 * brain_cells == brain_grid_size,
              "the pass and the cell accessors share one layout");

// The new value of one cell from its neighbour sum, its value and its previous value. With
// 16-bit coefficients and byte cells the sum stays below 2^31, so signed arithmetic is exact;
// the shift floors negative results and the byte keeps their low bits.
inline std::uint8_t cell_rule(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t sum,
                              std::int32_t value, std::int32_t previous) {
  return static_cast<std::uint8_t>((a * sum + c * value - b * previous) >> 10);
}

// One cell whose neighbours may lie across the ends of the ring.
inline void step_wrapped(std::uint8_t* current, std::uint8_t* previous, std::uint32_t i,
                         std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t sum = current[(i - 1) & ring_mask] + current[(i + 1) & ring_mask] +
                           current[(i - row) & ring_mask] + current[(i + row) & ring_mask] +
                           current[(i - plane) & ring_mask] + current[(i + plane) & ring_mask];
  const std::int32_t value = current[i];
  const std::int32_t before = previous[i];
  previous[i] = static_cast<std::uint8_t>(value);
  current[i] = cell_rule(a, b, c, sum, value, before);
}

}  // namespace

void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  std::uint8_t* current = grid;
  std::uint8_t* previous = grid + brain_cells;
  const std::int32_t a = c0;
  const std::int32_t b = c2;
  const std::int32_t c = static_cast<std::int32_t>(c1) + c2;

  // The sweep runs in place in index order, so lower neighbours already hold their new value
  // and higher ones their old value; only the first and last plane reach across the ring.
  for (std::uint32_t i = 0; i < plane; ++i) step_wrapped(current, previous, i, a, b, c);
  // The new value of the left neighbour is kept in a register: reloading the byte just stored
  // would put a store-to-load round trip on the one chain that cannot run in parallel.
  std::int32_t left = current[plane - 1];
  for (std::uint32_t i = plane; i < brain_cells - plane; ++i) {
    const std::int32_t others = current[i + 1] + current[i - row] + current[i + row] +
                                current[i - plane] + current[i + plane];
    const std::int32_t value = current[i];
    const std::int32_t before = previous[i];
    previous[i] = static_cast<std::uint8_t>(value);
    // Same sum as the rule's, ordered so that only a * left waits for the left neighbour.
    const std::int32_t rest = a * others + c * value - b * before;
    const auto next = static_cast<std::uint8_t>((a * left + rest) >> 10);
    current[i] = next;
    left = next;
  }
  for (std::uint32_t i = brain_cells - plane; i < brain_cells; ++i) {
    step_wrapped(current, previous, i, a, b, c);
  }
}

void brains_cycle(world& w) {
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    being& b = w.beings[i];
    const std::uint16_t* triple = being_awake(w, i) != 0 ? &b.brain_state[0] : &b.brain_state[3];
    // This triple would leave the cube as it is: such a brain is frozen, and draws nothing.
    if (triple[0] == 0 && triple[1] == 1024 && triple[2] == 0) continue;

    std::uint8_t* grid = brain_region(w, b.brain);
    const std::uint16_t r1 = random_next(b.seed);
    const std::uint16_t r2 = random_next(b.seed);
    grid[r1 & ring_mask] = static_cast<std::uint8_t>(r2 & 255);

    std::uint16_t c0 = 0, c1 = 0, c2 = 0;
    switch (engine.brain_mode) {
      case 3:
        c0 = triple[0];
        c1 = triple[1];
        c2 = triple[2];
        break;
      case 2:
        c0 = static_cast<std::uint16_t>((static_cast<std::uint32_t>(triple[0]) * 9) >> 3);
        c1 = 82;
        break;
      case 1:
        c1 = 500;
        c2 = static_cast<std::uint16_t>((static_cast<std::uint32_t>(triple[2]) * 5) >> 3);
        break;
      default:
        break;  // all zero: every current cell becomes 0
    }
    brain_step(grid, c0, c1, c2);
  }
}

void brain_mode_set(std::uint8_t value) {
  engine.brain_mode = value;
}
