#include "beings/brain.h"

#include <cstddef>
#include <cstring>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_cells.h"
#include "beings/brain_store.h"
#include "core/random.h"

namespace {

constexpr std::uint32_t ring_mask = brain_cell_count - 1;
constexpr std::uint32_t plane = 1024;
constexpr std::uint32_t planes = brain_cell_count / plane;
constexpr std::uint32_t row = 32;

// The rule's sum fits in signed 32 bits (16-bit weights, byte cells), and the stored byte is
// bits 10..17 of it, floored shift and wrap included. Those bits depend only on the sum mod 2^32,
// so the sweep works in unsigned arithmetic on the sum scaled by 2^14: the wanted bits then sit
// at the top of the word, and one shift by 24 yields the byte.
constexpr std::uint32_t sum_scale = 14;
constexpr std::uint32_t byte_shift = 24;

struct brain_weights {
  // The weight of the value, c1 + c2, has 17 bits; as half of it times twice the value, plus the
  // value once more when it is odd, every product keeps to 16-bit factors.
  std::uint16_t neighbours, value_half, value_odd, previous;
  std::uint32_t chain;  // c0 scaled, for the left neighbour's term
};

brain_weights brain_weights_make(std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  const std::uint32_t value = std::uint32_t{c1} + c2;
  return {c0, static_cast<std::uint16_t>(value >> 1), static_cast<std::uint16_t>(0 - (value & 1)),
          c2, std::uint32_t{c0} << sum_scale};
}

// One plane of a grid, the cells of z = p, and the planes on either side around the ring.
struct plane_cells {
  std::uint8_t* here;
  std::uint8_t* previous;
  const std::uint8_t* below;  // z - 1: already new, except below plane 0, which is still old
  const std::uint8_t* above;  // z + 1: still old, except above the last plane, which is new
};

plane_cells plane_at(std::uint8_t* grid, std::uint32_t p) {
  return {grid + p * plane, grid + brain_cell_count + p * plane,
          grid + ((p + planes - 1) % planes) * plane, grid + ((p + 1) % planes) * plane};
}

// Every term of a plane's cells but the two lower neighbours within the sweep's reach, i - 1 and
// i - 32: cells i + 1, i + 32 and the plane above still hold their old values when the sweep
// reaches the plane, and the plane below is finished, so these terms can all be formed before
// the sweep, in one pass that the compiler vectorises.
void plane_terms(const plane_cells& c, brain_weights k, std::uint32_t* __restrict terms) {
  // Products of 16-bit weights and 16-bit factors vectorise as widening 16-bit multiplies.
  const auto term = [k](std::uint32_t others, std::uint8_t value, std::uint8_t previous) {
    const std::uint32_t sum = std::uint32_t{k.neighbours} * static_cast<std::uint16_t>(others) +
                              std::uint32_t{k.value_half} * static_cast<std::uint16_t>(2 * value) +
                              (k.value_odd & value) - std::uint32_t{k.previous} * previous;
    return sum << sum_scale;
  };
  // i + 1 and i + 32 stay in this plane up to its last row.
  for (std::uint32_t n = 0; n < plane - row; ++n) {
    const std::uint32_t others = c.here[n + 1] + c.here[n + row] + c.below[n] + c.above[n];
    terms[n] = term(others, c.here[n], c.previous[n]);
  }
  // In the last row they reach into the plane above.
  for (std::uint32_t n = plane - row; n < plane; ++n) {
    const std::uint32_t next = n + 1 < plane ? c.here[n + 1] : c.above[0];
    const std::uint32_t others = next + c.above[n + row - plane] + c.below[n] + c.above[n];
    terms[n] = term(others, c.here[n], c.previous[n]);
  }
}

// Several independent grids go through the sweep side by side, one cell of each in turn. Each
// cell waits for its left neighbour's new value, a chain that runs through the whole grid; the
// chains of different grids overlap in the processor, which one grid's chain alone cannot.
template <std::size_t count>
void grids_step(std::uint8_t* const* grids, const brain_weights* k) {
  std::uint32_t terms[count][plane];
  // The weighted new value of each cell of the plane so far, and of the row below it: the next
  // row reads them back as its i - 32 term, off the chain through the left neighbour.
  std::uint32_t weighted[count][plane];
  std::uint32_t weight[count];
  std::uint32_t left[count];  // the left neighbour's new value
  for (std::size_t g = 0; g < count; ++g) {
    weight[g] = k[g].chain;
    // Cell 0's left neighbour is the last cell, and its i - 32 the last plane's last row, old.
    left[g] = grids[g][brain_cell_count - 1];
    for (std::uint32_t n = plane - row; n < plane; ++n) {
      weighted[g][n] = weight[g] * grids[g][brain_cell_count - plane + n];
    }
  }

  for (std::uint32_t p = 0; p < planes; ++p) {
    std::uint8_t* here[count];
    for (std::size_t g = 0; g < count; ++g) {
      const plane_cells c = plane_at(grids[g], p);
      plane_terms(c, k[g], terms[g]);
      // The terms have read the plane's old and previous values; none of its cells is new yet.
      std::memcpy(c.previous, c.here, plane);
      here[g] = c.here;
    }
    // The sweep runs in place in index order, so i - 1 and i - 32 already hold new values;
    // for the first row i - 32 is the last row of the plane below. Only weight * left waits for
    // the cell before.
    const auto cell = [&](std::size_t g, std::uint32_t n, std::uint32_t lower) {
      const std::uint32_t rest = terms[g][n] + weighted[g][lower];
      left[g] = (weight[g] * left[g] + rest) >> byte_shift;
      here[g][n] = static_cast<std::uint8_t>(left[g]);
      weighted[g][n] = weight[g] * left[g];
    };
    for (std::uint32_t n = 0; n < row; ++n) {
#pragma GCC unroll 4
      for (std::size_t g = 0; g < count; ++g) cell(g, n, n + plane - row);
    }
    for (std::uint32_t n = row; n < plane; ++n) {
#pragma GCC unroll 4
      for (std::size_t g = 0; g < count; ++g) cell(g, n, n - row);
    }
  }
}

// Brains stepped together in the pass; each one is still stepped exactly as on its own.
constexpr std::size_t pass_width = 4;

struct pending_steps {
  std::uint8_t* grids[pass_width];
  brain_weights weights[pass_width];
  std::size_t count;
};

void pending_run(pending_steps& pending) {
  switch (pending.count) {
    case 4:
      grids_step<4>(pending.grids, pending.weights);
      break;
    case 3:
      grids_step<3>(pending.grids, pending.weights);
      break;
    case 2:
      grids_step<2>(pending.grids, pending.weights);
      break;
    case 1:
      grids_step<1>(pending.grids, pending.weights);
      break;
    default:
      break;
  }
  pending.count = 0;
}

}  // namespace

void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  const brain_weights k = brain_weights_make(c0, c1, c2);
  grids_step<1>(&grid, &k);
}

void brains_cycle(world& w, brain_mode mode) {
  // A brain's step reads only its own grid and coefficients, the noise only its own seed, and no
  // two slots share a grid, so holding a few steps back and running them together changes no
  // result.
  pending_steps pending{};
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
    switch (mode) {
      case brain_mode::triple:
        c0 = triple[0];
        c1 = triple[1];
        c2 = triple[2];
        break;
      case brain_mode::excited:
        c0 = static_cast<std::uint16_t>((static_cast<std::uint32_t>(triple[0]) * 9) >> 3);
        c1 = 82;
        break;
      case brain_mode::damped:
        c1 = 500;
        c2 = static_cast<std::uint16_t>((static_cast<std::uint32_t>(triple[2]) * 5) >> 3);
        break;
      default:
        break;  // all zero: every current cell becomes 0
    }
    pending.grids[pending.count] = grid;
    pending.weights[pending.count] = brain_weights_make(c0, c1, c2);
    if (++pending.count == pass_width) pending_run(pending);
  }
  pending_run(pending);
}
