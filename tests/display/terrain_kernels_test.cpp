// The Terrain view's lock-step AVX2 code against its portable one (the view as first drawn, a ray
// at a time), byte for byte: every facing, viewers at the map's wrap edges, on peaks and in the
// sea, being marks in every corner of a cell, heights of 253 and more, and real islands; and
// each code with the map's marks kept apart from it over the topography.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "beings/being.h"
#include "display/terrain_view.h"
#include "display/views.h"
#include "land/landscape.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

struct relief {
  std::vector<std::uint8_t> heights = std::vector<std::uint8_t>(65536, 0);
  std::vector<std::uint8_t> map = std::vector<std::uint8_t>(65536, 0);
};

std::uint32_t next_random(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// Smooth hills with sharp spikes from `low` to `high`, the map a copy of them.
relief hills(std::uint32_t seed, std::int32_t low, std::int32_t high) {
  relief r;
  std::uint32_t state = seed;
  const std::int32_t span = high - low + 1;
  for (std::int32_t y = 0; y < 256; ++y) {
    for (std::int32_t x = 0; x < 256; ++x) {
      std::int32_t h = low + ((x * 7 + y * 3) % span + (x * y) % 37) % span;
      if (next_random(state) % 23 == 0)
        h = low + static_cast<std::int32_t>(next_random(state) % span);
      r.heights[x + 256 * y] = static_cast<std::uint8_t>(h);
    }
  }
  r.map = r.heights;
  return r;
}

// Being marks 253..255 on random cells, and some beside the viewer on each corner.
void marks_add(relief& r, std::uint32_t seed, std::int32_t bx, std::int32_t by) {
  std::uint32_t state = seed;
  for (int i = 0; i < 300; ++i) {
    const std::uint32_t cell = next_random(state) & 65535;
    r.map[cell] = static_cast<std::uint8_t>(253 + next_random(state) % 3);
  }
  for (int dy = -2; dy <= 3; ++dy)
    for (int dx = -2; dx <= 3; ++dx)
      if ((dx + dy) % 2 == 0)
        r.map[((bx + dx) & 255) + 256 * ((by + dy) & 255)] =
            static_cast<std::uint8_t>(253 + ((dx * 3 + dy) & 3) % 3);
}

// The portable code against the AVX2 one where it runs, and against the code terrain_draw
// chooses, for one view; the first differing byte names the case.
void expect_same(const relief& r, std::uint8_t facing, std::int32_t bx, std::int32_t by,
                 const std::string& what) {
  std::vector<std::uint8_t> expected(65536, 7);
  terrain_draw_with(terrain_kernel::portable, expected.data(), r.heights.data(), r.map.data(),
                    facing, bx, by);
  if (terrain_kernel_runs(terrain_kernel::avx2)) {
    std::vector<std::uint8_t> drawn(65536, 9);
    terrain_draw_with(terrain_kernel::avx2, drawn.data(), r.heights.data(), r.map.data(), facing,
                      bx, by);
    for (std::int32_t i = 0; i < 65536; ++i) {
      if (drawn[i] != expected[i]) {
        ADD_FAILURE() << what << " facing " << static_cast<int>(facing) << " at (" << bx << ", "
                      << by << "): pixel (" << i % 256 << ", " << i / 256 << ") is "
                      << static_cast<int>(drawn[i]) << ", not " << static_cast<int>(expected[i]);
        break;
      }
    }
  }
  std::vector<std::uint8_t> chosen(65536, 5);
  terrain_draw(chosen.data(), r.heights.data(), r.map.data(), facing, bx, by);
  EXPECT_EQ(chosen, expected) << what << " facing " << static_cast<int>(facing);

  // The marks apart: every cell where the map differs from the heights, in a shuffled order
  // of cells (each cell once, so the order cannot matter), the inks already final.
  // Held once as the indices themselves, once as codes 1..3 turned into them afterwards.
  auto marks = std::make_unique<map_marks>();
  auto codes = std::make_unique<map_marks>();
  map_marks_clear(*marks);
  map_marks_clear(*codes);
  std::vector<std::uint32_t> cells;
  for (std::uint32_t n = 0; n < 65536; ++n) {
    const std::uint32_t cell = (n * 40503u + static_cast<std::uint32_t>(facing)) & 65535;
    if (r.map[cell] != r.heights[cell]) cells.push_back(cell);
  }
  for (map_marks* m : {marks.get(), codes.get()}) {
    for (std::uint32_t cell : cells)
      map_marks_place(*m, static_cast<std::int32_t>(cell & 255), static_cast<std::int32_t>(cell >> 8));
    map_marks_index(*m);
  }
  for (std::uint32_t cell : cells) {
    const auto x = static_cast<std::int32_t>(cell & 255);
    const auto y = static_cast<std::int32_t>(cell >> 8);
    map_marks_put(*marks, x, y, r.map[cell]);
    map_marks_put(*codes, x, y, static_cast<std::uint8_t>(r.map[cell] - 252));
  }
  std::uint8_t inks[256] = {};
  for (std::uint32_t code = 1; code <= 3; ++code) inks[code] = static_cast<std::uint8_t>(252 + code);
  map_marks_translate(*codes, inks);
  const std::atomic<bool> inked{true};
  const terrain_marks ways[] = {{marks.get(), nullptr}, {codes.get(), &inked}};
  for (const terrain_marks& apart : ways) {
    for (terrain_kernel kind : {terrain_kernel::portable, terrain_kernel::avx2}) {
      terrain_picture picture;
      terrain_picture_begin_marks(picture, kind, r.heights.data(), apart, facing, bx, by);
      std::vector<std::uint8_t> drawn(65536, 3);
      terrain_picture_draw(picture, drawn.data(), 0, terrain_groups);
      EXPECT_EQ(drawn, expected) << what << " facing " << static_cast<int>(facing)
                                 << ", marks apart, kernel " << static_cast<int>(kind)
                                 << (apart.inked != nullptr ? ", translated" : "");
    }
  }
}

TEST(terrain_kernels, EveryFacingMatchesTheFirstDrawer) {
  relief r = hills(77, 110, 230);
  marks_add(r, 5, 120, 131);
  for (std::int32_t facing = 0; facing < 256; ++facing)
    expect_same(r, static_cast<std::uint8_t>(facing), 120, 131, "hills");
}

TEST(terrain_kernels, ViewersAtTheWrapEdgesOnPeaksAndInTheSea) {
  struct viewer_case {
    const char* what;
    std::int32_t low, high;  // relief
    std::int32_t bx, by;
    std::int32_t own_height;  // -1: as the relief has it
  };
  const viewer_case cases[] = {
      {"corner 0 0", 100, 200, 0, 0, -1},  {"corner 255 255", 100, 200, 255, 255, -1},
      {"edge x 1", 120, 240, 1, 128, -1},  {"edge y 254", 120, 240, 77, 254, -1},
      {"peak 255", 120, 255, 40, 3, 255},  {"high ground", 200, 255, 250, 200, -1},
      {"sea floor", 0, 127, 128, 128, 60}, {"flat sea", 100, 100, 9, 250, -1},
      {"cliffs", 0, 255, 200, 60, 0},
  };
  for (const viewer_case& c : cases) {
    relief r = hills(static_cast<std::uint32_t>(c.bx * 31 + c.by), c.low, c.high);
    if (c.own_height >= 0) r.heights[c.bx + 256 * c.by] = static_cast<std::uint8_t>(c.own_height);
    r.map = r.heights;
    marks_add(r, static_cast<std::uint32_t>(c.bx + 7), c.bx, c.by);
    for (std::int32_t facing = 0; facing < 256; facing += 5)
      expect_same(r, static_cast<std::uint8_t>(facing), c.bx, c.by, c.what);
  }
}

TEST(terrain_kernels, LoneSpikesOnFlatLandShowFromAfar) {
  // Low flat land where a few single cells rise to the top: nothing may be skipped that one
  // spike makes show, at any distance, wrapping round the map.
  relief r;
  std::fill(r.heights.begin(), r.heights.end(), 128);
  const std::int32_t spikes[][2] = {{110, 100}, {140, 100}, {170, 101}, {100, 70}, {3, 250},
                                    {250, 5},   {100, 160}, {60, 60},   {128, 131}};
  for (const auto& spike : spikes) r.heights[spike[0] + 256 * spike[1]] = 255;
  r.map = r.heights;
  for (std::int32_t facing = 0; facing < 256; facing += 2)
    expect_same(r, static_cast<std::uint8_t>(facing), 100, 100, "spikes");
  for (std::int32_t facing = 1; facing < 256; facing += 4)
    expect_same(r, static_cast<std::uint8_t>(facing), 254, 1, "spikes at the edge");
}

TEST(terrain_kernels, HeightsOfMarksCountAsMarks) {
  // A map copied from heights of 240..255 holds marks wherever the land is 253 or more.
  relief r = hills(9, 240, 255);
  for (std::int32_t facing = 0; facing < 256; facing += 3)
    expect_same(r, static_cast<std::uint8_t>(facing), 60, 70, "high marks");
}

TEST(terrain_kernels, IslandsOfTheEngine) {
  for (std::uint32_t seed : {42u, 4242u, 20240601u}) {
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, seed), nullptr);
    for (int i = 0; i < 30; ++i) world_step(sim);
    const view_buffers views = world_view_buffers(sim);
    views_compose(sim.w, views, sim.engine.view, compose_clock{0, 0}, 8, 0);
    relief r;
    const std::uint8_t* topography = landscape_topography(*sim.w.land);
    r.heights.assign(topography, topography + 65536);
    r.map.assign(views.map, views.map + 65536);
    for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
      const being& b = sim.w.beings[i];
      for (std::int32_t facing : {0, 1, 63, 64, 100, 128, 191, 192, 255})
        expect_same(r, static_cast<std::uint8_t>(facing + b.facing), b.location_x / 64,
                    b.location_y / 64, "island " + std::to_string(seed));
    }
    world_release(sim);
  }
}


// Groups of columns drawn apart, in any order, make the picture drawn at once, with either
// code; and marks on the edges of the map's squares of 8 x 8 cells, on an island without any
// other, still show (the AVX2 code only reads the map near marks).
TEST(terrain_kernels, GroupsDrawnApartAndLoneMarksAtSquareEdges) {
  relief r = hills(31, 120, 200);
  const std::int32_t lone[][2] = {{7, 7}, {8, 8}, {15, 0}, {255, 255}, {0, 255}, {127, 135},
                                  {128, 136}, {135, 128}, {100, 119}, {103, 120}};
  std::uint8_t mark = 253;
  for (const auto& at : lone) {
    r.map[at[0] + 256 * at[1]] = mark;
    mark = static_cast<std::uint8_t>(mark == 255 ? 253 : mark + 1);
  }
  for (std::int32_t facing = 0; facing < 256; facing += 9) {
    expect_same(r, static_cast<std::uint8_t>(facing), 128, 128, "lone marks");
    expect_same(r, static_cast<std::uint8_t>(facing), 3, 252, "lone marks at the edge");
  }
  for (terrain_kernel kind : {terrain_kernel::portable, terrain_kernel::avx2}) {
    for (std::int32_t facing : {0, 37, 64, 200}) {
      std::vector<std::uint8_t> whole(65536, 1);
      terrain_draw_with(kind, whole.data(), r.heights.data(), r.map.data(),
                        static_cast<std::uint8_t>(facing), 128, 128);
      terrain_picture picture;
      terrain_picture_begin(picture, kind, r.heights.data(), r.map.data(),
                            static_cast<std::uint8_t>(facing), 128, 128);
      std::vector<std::uint8_t> apart(65536, 2);
      // Outside the groups, or none of them: nothing is written.
      terrain_picture_draw(picture, apart.data(), -3, 3);
      terrain_picture_draw(picture, apart.data(), terrain_groups, 4);
      terrain_picture_draw(picture, apart.data(), 5, 0);
      EXPECT_EQ(apart, std::vector<std::uint8_t>(65536, 2));
      for (std::int32_t g = terrain_groups - 1; g >= 0; g -= 2)
        terrain_picture_draw(picture, apart.data(), g, 1);
      terrain_picture_draw(picture, apart.data(), -1, 2);  // group 0, clipped
      for (std::int32_t g = 2; g < terrain_groups; g += 2)
        terrain_picture_draw(picture, apart.data(), g, 1);
      EXPECT_EQ(apart, whole) << "facing " << facing;
    }
  }
}

}  // namespace

namespace {

// Cells the view says it does not read can hold any mark without changing a pixel, on either
// code, for every facing, viewers at the wrap edges, in the sea and on peaks (the longest rays);
// and most of the map lies out of reach, or leaving beings out would win nothing.
TEST(terrain_kernels, CellsOutOfTheViewsReachChangeNoPixel) {
  struct viewer_case {
    std::int32_t low, high;  // relief
    std::int32_t bx, by;
    std::int32_t own_height;  // -1: as the relief has it
  };
  const viewer_case cases[] = {
      {100, 200, 128, 128, -1}, {0, 40, 0, 0, 255}, {0, 255, 255, 3, -1}, {120, 255, 250, 250, 0}};
  for (const viewer_case& c : cases) {
    relief r = hills(static_cast<std::uint32_t>(c.bx + 3 * c.by + 1), c.low, c.high);
    if (c.own_height >= 0) r.heights[c.bx + 256 * c.by] = static_cast<std::uint8_t>(c.own_height);
    for (std::int32_t facing = 0; facing < 256; facing += 7) {
      const auto f = static_cast<std::uint8_t>(facing);
      relief marked = r;
      marked.map = r.heights;
      std::int32_t apart = 0;
      for (std::int32_t y = 0; y < 256; ++y)
        for (std::int32_t x = 0; x < 256; ++x)
          if (!terrain_view_may_read(f, c.bx, c.by, x, y, 0)) {
            marked.map[x + 256 * y] = static_cast<std::uint8_t>(253 + (x + y) % 3);
            ++apart;
          }
      EXPECT_GT(apart, 32768) << "facing " << facing;
      for (terrain_kernel kind : {terrain_kernel::portable, terrain_kernel::avx2}) {
        std::vector<std::uint8_t> plain(65536, 1), with_marks(65536, 2);
        terrain_draw_with(kind, plain.data(), r.heights.data(), r.heights.data(), f, c.bx, c.by);
        terrain_draw_with(kind, with_marks.data(), r.heights.data(), marked.map.data(), f, c.bx,
                          c.by);
        EXPECT_EQ(with_marks, plain) << "viewer (" << c.bx << ", " << c.by << ") facing " << facing
                                     << " kernel " << static_cast<int>(kind);
      }
    }
  }
}

}  // namespace
