// The Brain view's cloud from a bit a cell against the first drawer of
// bench/reference_views.cpp, pen call by pen call: grids with no, few, many and all cells
// changed, every tilt and spin, and the changed cells read straight from the brain store of
// every slot of a world (full bands and the last, narrower one). The AVX2 cloud against the
// portable one, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "beings/brain_cells.h"
#include "bench/reference_views.h"
#include "display/brain_view.h"
#include "display_fixture.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

std::uint32_t next_random(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// A grid whose cells change in their top bits with odds `changed` in 1024, and in their low
// five bits only otherwise (which must not show).
std::vector<std::uint8_t> grid_of(std::uint32_t seed, std::uint32_t changed) {
  std::vector<std::uint8_t> grid(65536);
  std::uint32_t state = seed;
  for (std::uint32_t i = 0; i < 32768; ++i) {
    const auto now = static_cast<std::uint8_t>(next_random(state));
    grid[i] = now;
    const bool top = next_random(state) % 1024 < changed;
    grid[32768 + i] = top ? static_cast<std::uint8_t>(now ^ (32 << (next_random(state) % 3)))
                          : static_cast<std::uint8_t>(now ^ (next_random(state) & 31));
  }
  return grid;
}

std::vector<pen_point> drawn_by(void (*draw)(const std::uint8_t*, std::int32_t, std::int32_t,
                                             std::int32_t, pixel_pen),
                                const std::vector<std::uint8_t>& grid, std::int32_t tilt,
                                std::int32_t spin) {
  pen_record record;
  draw(grid.data(), tilt, spin, 4321, record.pen());
  return record.points;
}

TEST(brain_cloud, EveryTiltAndSpinMatchesTheFirstDrawer) {
  struct grid_case {
    const char* what;
    std::uint32_t changed;  // in 1024
  };
  for (grid_case c : {grid_case{"none", 0}, {"few", 8}, {"many", 300}, {"all", 1024}}) {
    const std::vector<std::uint8_t> grid = grid_of(c.changed + 1, c.changed);
    for (std::int32_t tilt = 0; tilt < 256; tilt += c.changed == 8 ? 1 : 17) {
      for (std::int32_t spin = 0; spin < 256; spin += c.changed == 8 ? 3 : 29) {
        EXPECT_EQ(drawn_by(brain_draw, grid, tilt, spin),
                  drawn_by(reference_brain_draw, grid, tilt, spin))
            << c.what << " tilt " << tilt << " spin " << spin;
      }
    }
  }
}

TEST(brain_cloud, RowsHoldTheCellsWhoseTopBitsChanged) {
  std::vector<std::uint8_t> grid(65536, 0);
  auto set = [&](std::uint32_t index, std::uint8_t now, std::uint8_t before) {
    grid[index] = now;
    grid[32768 + index] = before;
  };
  set(0, 95, 64);           // low bits only: unchanged
  set(31, 96, 95);          // the top bits change
  set(32, 255, 0);          // first cell of row 1
  set(32767, 0, 32);        // the last cell
  set(1024 + 5, 224, 192);  // row 32, x 5
  std::uint32_t rows[1024];
  brain_grid_changed_rows(grid.data(), rows);
  std::vector<std::uint32_t> expected(1024, 0);
  expected[0] = 1u << 31;
  expected[1] = 1;
  expected[1023] = 1u << 31;
  expected[32] = 1u << 5;
  EXPECT_EQ(std::vector<std::uint32_t>(rows, rows + 1024), expected);
}

TEST(brain_cloud, TheStoreGivesTheRowsOfTheCopiedGrid) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 777), nullptr);
  // Cells written through the owner in every slot, before and after a few brain steps.
  std::uint32_t state = 99;
  for (int cycle = 0; cycle < 4; ++cycle) {
    for (std::uint32_t slot = 0; slot < sim.w.max_beings; ++slot)
      for (int n = 0; n < 50; ++n)
        brain_cell_write(sim.w, slot, next_random(state) & 32767,
                         static_cast<std::uint8_t>(next_random(state)));
    if (cycle % 2 == 1) world_step(sim);
    std::vector<std::uint8_t> grid(65536);
    for (std::uint32_t slot = 0; slot < sim.w.max_beings; ++slot) {
      brain_grid_copy_out(sim.w, slot, grid.data());
      std::uint32_t copied[1024];
      std::uint32_t direct[1024];
      brain_grid_changed_rows(grid.data(), copied);
      brain_changed_rows(sim.w, slot, direct);
      ASSERT_EQ(std::vector<std::uint32_t>(direct, direct + 1024),
                std::vector<std::uint32_t>(copied, copied + 1024))
          << "slot " << slot << " cycle " << cycle;
    }
  }
  world_release(sim);
}

// The cloud in a 1-bit buffer, where the drawer writes the pixels itself instead of calling the
// pen, against the first drawer through the pen; and drawn in parts of rows on erased buffers
// of their own, joined by and-ing the bytes, against the whole.
TEST(brain_cloud, OneBitPixelsWholeAndInPartsMatchTheFirstDrawer) {
  for (std::uint32_t changed : {0u, 8u, 300u, 1024u}) {
    const std::vector<std::uint8_t> grid = grid_of(changed + 5, changed);
    std::uint32_t rows[1024];
    brain_grid_changed_rows(grid.data(), rows);
    for (std::int32_t tilt = 0; tilt < 256; tilt += 23) {
      for (std::int32_t spin = 0; spin < 256; spin += 19) {
        std::vector<std::uint8_t> expected(8192, 255);
        reference_brain_draw(grid.data(), tilt, spin, 4321, pixel_pen_mono(expected.data()));
        std::vector<std::uint8_t> whole(8192, 255);
        brain_draw(grid.data(), tilt, spin, 4321, pixel_pen_mono(whole.data()));
        ASSERT_EQ(whole, expected) << changed << " tilt " << tilt << " spin " << spin;

        // Uneven parts, the last past the end, and the rate line on its own.
        std::vector<std::uint8_t> joined(8192, 255);
        brain_rate_line_draw(4321, pixel_pen_mono(joined.data()));
        const std::uint32_t starts[] = {0, 1, 300, 512, 1000};
        for (std::uint32_t k = 0; k < 5; ++k) {
          const std::uint32_t count = k + 1 < 5 ? starts[k + 1] - starts[k] : 5000;
          std::vector<std::uint8_t> part(8192, 255);
          brain_cloud_cells_draw(rows, starts[k], count, tilt, spin, pixel_pen_mono(part.data()));
          for (std::size_t i = 0; i < part.size(); ++i) joined[i] &= part[i];
        }
        ASSERT_EQ(joined, expected) << changed << " tilt " << tilt << " spin " << spin;
      }
    }
  }
}

// Rows read in parts, by either code, are the rows read at once, and a part writes no word
// outside its own.
TEST(brain_cloud, RowsReadInPartsAreTheWholeRows) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 778), nullptr);
  for (int cycle = 0; cycle < 3; ++cycle) world_step(sim);
  for (brain_kernel_kind kind : {brain_kernel_kind::portable, brain_kernel_kind::avx2}) {
    for (std::uint32_t slot = 0; slot < sim.w.max_beings; slot += 7) {
      std::uint32_t whole[1024];
      brain_changed_rows(sim.w, slot, whole);
      std::vector<std::uint32_t> parts(1024, 0xDEADBEEF);
      for (std::uint32_t first : {768u, 0u, 256u, 512u})
        brain_changed_rows_part(kind, sim.w, slot, first, 256, parts.data());
      ASSERT_EQ(parts, std::vector<std::uint32_t>(whole, whole + 1024)) << "slot " << slot;
      std::vector<std::uint32_t> clipped(1024, 7);
      brain_changed_rows_part(kind, sim.w, slot, 1000, 500, clipped.data());
      brain_changed_rows_part(kind, sim.w, slot, 2000, 5, clipped.data());
      for (std::uint32_t r = 0; r < 1024; ++r)
        ASSERT_EQ(clipped[r], r >= 1000 ? whole[r] : 7u) << "slot " << slot << " row " << r;
    }
  }
  world_release(sim);
}

// Row words with each cell's bit set at odds `in_1024` in 1024, in rows first .. first + count - 1
// only.
std::vector<std::uint32_t> rows_of(std::uint32_t seed, std::uint32_t in_1024, std::uint32_t first,
                                   std::uint32_t count) {
  std::vector<std::uint32_t> rows(1024, 0);
  std::uint32_t state = seed;
  for (std::uint32_t r = first; r < first + count; ++r)
    for (std::uint32_t x = 0; x < 32; ++x)
      if (next_random(state) % 1024 < in_1024) rows[r] |= 1u << x;
  return rows;
}

// Row words with `even` cells in the even rows and `odd` in the odd ones, each row's a run of
// neighbouring cells from a place that moves from row to row (wrapping within the row): rows
// of 15 cells are the fullest gathered a cell at a time, so whole batches fill up to their edge.
std::vector<std::uint32_t> rows_counted(std::uint32_t even, std::uint32_t odd) {
  std::vector<std::uint32_t> rows(1024, 0);
  for (std::uint32_t r = 0; r < 1024; ++r) {
    const std::uint32_t cells = r % 2 == 0 ? even : odd;
    for (std::uint32_t k = 0; k < cells; ++k) rows[r] |= 1u << ((r * 7 + k) % 32);
  }
  return rows;
}

// A 1-bit buffer of random bytes: ink already there must stay, and a write that sets a bit or
// lands on the wrong byte shows.
std::vector<std::uint8_t> noise_buffer(std::uint32_t seed) {
  std::vector<std::uint8_t> buffer(8192);
  std::uint32_t state = seed;
  for (std::uint8_t& byte : buffer) byte = static_cast<std::uint8_t>(next_random(state));
  return buffer;
}

// Whether the cells drawn by `kind` on `background` leave the same bytes as the portable code's;
// the first differing byte is reported with `what`.
bool same_cloud(cloud_kernel kind, const std::vector<std::uint32_t>& rows, std::uint32_t first,
                std::uint32_t count, std::int32_t tilt, std::int32_t spin,
                const std::vector<std::uint8_t>& background, const std::string& what) {
  std::vector<std::uint8_t> expected = background;
  std::vector<std::uint8_t> drawn = background;
  brain_cloud_cells_draw_with(cloud_kernel::portable, rows.data(), first, count, tilt, spin,
                              pixel_pen_mono(expected.data()));
  brain_cloud_cells_draw_with(kind, rows.data(), first, count, tilt, spin,
                              pixel_pen_mono(drawn.data()));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] != expected[i]) {
      ADD_FAILURE() << what << " tilt " << tilt << " spin " << spin << " rows " << first << " +"
                    << count << ": byte " << i << " (x " << 8 * (i % 32) << ", y " << i / 32
                    << ") is " << static_cast<int>(drawn[i]) << ", not "
                    << static_cast<int>(expected[i]);
      return false;
    }
  }
  return true;
}

// The eight corner cells of the cube: where x, y and d, linear in the cell, are largest.
std::vector<std::uint32_t> corner_rows() {
  std::vector<std::uint32_t> rows(1024, 0);
  for (std::uint32_t r : {0u, 31u, 992u, 1023u}) rows[r] = 1u | (1u << 31);
  return rows;
}

// The kernel other than the portable one (which stands in for it where the processor lacks
// AVX2) against the portable one in the 1-bit buffer: row sets from empty to full, with
// every tilt against some spins and every spin against some tilts (both all 256 where the
// cells are few, and for the corners, whose x, y and d bound those of every cell).
TEST(brain_cloud, KernelsLeaveTheSameBytesForEveryTiltAndSpin) {
  struct rows_case {
    const char* what;
    std::vector<std::uint32_t> rows;
    std::int32_t tilt_step, spin_step;
  };
  const rows_case cases[] = {
      {"empty", rows_of(1, 0, 0, 1024), 1, 1},
      {"corners", corner_rows(), 1, 1},
      {"single cells", rows_of(2, 1, 0, 1024), 1, 1},
      {"sparse", rows_of(3, 9, 0, 1024), 1, 5},
      {"medium", rows_of(4, 47, 0, 1024), 5, 1},
      {"dense, all tilts", rows_of(5, 600, 0, 1024), 1, 43},
      {"dense, all spins", rows_of(6, 600, 0, 1024), 43, 1},
      {"random, all tilts", rows_of(7, 512, 0, 1024), 1, 43},
      {"all ones, all tilts", rows_of(8, 1024, 0, 1024), 1, 64},
      {"all ones, all spins", rows_of(9, 1024, 0, 1024), 64, 1},
      {"first row full", rows_of(10, 1024, 0, 1), 1, 3},
      {"last row full", rows_of(11, 1024, 1023, 1), 3, 1},
      {"the front face", rows_of(12, 1024, 0, 32), 7, 2},
      {"a middle band", rows_of(13, 700, 500, 40), 2, 7},
      {"15 cells a row", rows_counted(15, 15), 17, 23},
      {"16 cells a row", rows_counted(16, 16), 23, 17},
      {"15 and 16 cells in turn", rows_counted(15, 16), 19, 29},
      {"1 and 15 cells in turn", rows_counted(1, 15), 29, 19},
  };
  std::uint32_t seed = 0;
  for (const rows_case& c : cases) {
    const std::vector<std::uint8_t> background = noise_buffer(++seed);
    for (std::int32_t tilt = 0; tilt < 256; tilt += c.tilt_step)
      for (std::int32_t spin = 0; spin < 256; spin += c.spin_step)
        if (!same_cloud(cloud_kernel::avx2, c.rows, 0, 1024, tilt, spin, background, c.what))
          return;
  }
}

// Parts of the rows, empty and past the end too, and the whole view with the rate line: what
// the kernel chosen by default draws is what the portable code draws.
TEST(brain_cloud, KernelsLeaveTheSameBytesInPartsAndWithEveryRateLine) {
  struct part_case {
    std::uint32_t first, count;
  };
  const part_case parts[] = {{0, 1024}, {0, 0},       {1, 1},    {5, 300},  {31, 33},
                             {511, 2},  {1000, 5000}, {1023, 1}, {1024, 9}, {2000, 3}};
  const std::vector<std::uint8_t> background = noise_buffer(77);
  for (std::uint32_t in_1024 : {9u, 300u, 1024u}) {
    const std::vector<std::uint32_t> rows = rows_of(in_1024, in_1024, 0, 1024);
    for (part_case part : parts)
      for (std::int32_t tilt = 0; tilt < 256; tilt += 37)
        for (std::int32_t spin = 0; spin < 256; spin += 41)
          if (!same_cloud(cloud_kernel::avx2, rows, part.first, part.count, tilt, spin, background,
                          "part"))
            return;
  }
  const std::vector<std::uint32_t> rows = rows_of(21, 47, 0, 1024);
  for (std::int32_t rate : {0, 1, 9, 10, 99, 12345, 999999, 1234567, 9999999}) {
    for (std::int32_t tilt = 0; tilt < 256; tilt += 51) {
      std::vector<std::uint8_t> expected(8192, 255);
      brain_rate_line_draw(rate, pixel_pen_mono(expected.data()));
      brain_cloud_cells_draw_with(cloud_kernel::portable, rows.data(), 0, 1024, tilt, 99,
                                  pixel_pen_mono(expected.data()));
      std::vector<std::uint8_t> drawn(8192, 255);
      brain_cloud_draw(rows.data(), tilt, 99, rate, pixel_pen_mono(drawn.data()));
      ASSERT_EQ(drawn, expected) << "rate " << rate << " tilt " << tilt;
    }
  }
}

// Any other pen is called as the portable code calls it, pixel by pixel in index order,
// whichever kernel is asked for.
TEST(brain_cloud, KernelsCallOtherPensInIndexOrder) {
  const std::vector<std::uint32_t> rows = rows_of(31, 120, 0, 1024);
  for (std::int32_t tilt = 0; tilt < 256; tilt += 45) {
    pen_record expected;
    brain_cloud_cells_draw_with(cloud_kernel::portable, rows.data(), 0, 1024, tilt, 200,
                                expected.pen());
    ASSERT_FALSE(expected.points.empty());
    pen_record drawn;
    brain_cloud_cells_draw_with(cloud_kernel::avx2, rows.data(), 0, 1024, tilt, 200, drawn.pen());
    ASSERT_EQ(drawn.points, expected.points) << "tilt " << tilt;
  }
}

}  // namespace
