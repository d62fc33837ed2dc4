// Where the lock-step Terrain code takes short cuts, it must still draw what the ray-at-a-time
// code draws: a group skips the steps before the highest cells under it could show (looking
// at rectangles of cells that wrap round the map's edges), and reads the map only in squares
// of 4 x 4 cells marked as holding a being mark (the marks spread to the squares west, north
// and north-west, wrapping too). Each case is drawn whole and group by group in a scrambled
// order, against the portable code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/terrain_view.h"

namespace {

struct relief {
  std::vector<std::uint8_t> heights = std::vector<std::uint8_t>(65536, 0);
  std::vector<std::uint8_t> map = std::vector<std::uint8_t>(65536, 0);
};

std::size_t cell(std::int32_t x, std::int32_t y) {
  return static_cast<std::size_t>((x & 255) + 256 * (y & 255));
}

// Gentle slopes between `low` and `low` + 15, the map a copy of them.
relief slopes(std::int32_t low) {
  relief r;
  for (std::int32_t y = 0; y < 256; ++y)
    for (std::int32_t x = 0; x < 256; ++x)
      r.heights[cell(x, y)] = static_cast<std::uint8_t>(low + ((x / 3 + y / 5) & 15));
  r.map = r.heights;
  return r;
}

// The groups in an order that is neither rising nor falling.
constexpr std::int32_t scrambled[terrain_groups] = {5, 12, 0, 9,  15, 3, 7, 14,
                                                    1, 10, 6, 13, 2,  8, 4, 11};

// Draws the case with the portable code, and, where the processor runs it, with the AVX2 code
// whole and one group at a time; returns the portable picture. The first differing pixel of
// each names the case.
std::vector<std::uint8_t> expect_kernels_agree(const relief& r, std::uint8_t facing,
                                               std::int32_t bx, std::int32_t by,
                                               const std::string& what) {
  std::vector<std::uint8_t> expected(65536, 3);
  terrain_draw_with(terrain_kernel::portable, expected.data(), r.heights.data(), r.map.data(),
                    facing, bx, by);
  if (!terrain_kernel_runs(terrain_kernel::avx2)) return expected;
  const auto compare = [&](const std::vector<std::uint8_t>& drawn, const char* how) {
    for (std::int32_t i = 0; i < 65536; ++i) {
      if (drawn[i] != expected[i]) {
        ADD_FAILURE() << what << " " << how << " facing " << static_cast<int>(facing) << " at ("
                      << bx << ", " << by << "): pixel (" << i % 256 << ", " << i / 256 << ") is "
                      << static_cast<int>(drawn[i]) << ", not " << static_cast<int>(expected[i]);
        return;
      }
    }
  };
  std::vector<std::uint8_t> whole(65536, 4);
  terrain_draw_with(terrain_kernel::avx2, whole.data(), r.heights.data(), r.map.data(), facing, bx,
                    by);
  compare(whole, "whole");
  terrain_picture picture;
  terrain_picture_begin(picture, terrain_kernel::avx2, r.heights.data(), r.map.data(), facing, bx,
                        by);
  std::vector<std::uint8_t> apart(65536, 6);
  bool drawn[terrain_groups] = {};
  for (std::int32_t g : scrambled) {
    terrain_picture_draw(picture, apart.data(), g, 1);
    drawn[g] = true;
    // The group writes its own columns and nothing else.
    for (std::int32_t i = 0; i < 65536; ++i) {
      if (!drawn[(i % 256) / terrain_group_columns] && apart[i] != 6) {
        ADD_FAILURE() << what << " facing " << static_cast<int>(facing) << ": group " << g
                      << " wrote column " << i % 256;
        return expected;
      }
    }
  }
  compare(apart, "group by group");
  return expected;
}

TEST(terrain_edges, MarksOnSquareBordersAndTheWrapShow) {
  // One mark at a time on the first or last cell of a square, on the map's edges too; the
  // viewer stands a few cells away, so that rays of most facings cross the mark's cell or the
  // cells west, north or north-west of it.
  const std::int32_t places[][2] = {
      {0, 0},     {255, 255}, {0, 255}, {255, 0}, {7, 8},   {8, 7},   {15, 16},  {16, 15},
      {127, 128}, {128, 127}, {248, 3}, {3, 248}, {247, 0}, {0, 247}, {64, 255}, {255, 64}};
  const std::int32_t offsets[][2] = {{0, 0}, {-3, 2}, {4, -5}};
  for (const auto& place : places) {
    relief r = slopes(140);
    const std::uint8_t colour = static_cast<std::uint8_t>(253 + (place[0] + place[1]) % 3);
    r.map[cell(place[0], place[1])] = colour;
    bool shown = false;
    for (const auto& offset : offsets) {
      for (std::int32_t facing = 0; facing < 256; facing += 16) {
        const std::vector<std::uint8_t> picture = expect_kernels_agree(
            r, static_cast<std::uint8_t>(facing + place[0] % 7), (place[0] + offset[0]) & 255,
            (place[1] + offset[1]) & 255,
            "mark at " + std::to_string(place[0]) + ", " + std::to_string(place[1]));
        shown = shown || std::count(picture.begin(), picture.end(), colour) > 0;
      }
    }
    // The case means something only if the mark is seen.
    EXPECT_TRUE(shown) << "mark at " << place[0] << ", " << place[1];
  }
}

TEST(terrain_edges, SpikesOnTheWrapEdgesWithTheEyeHighOrAtTheSea) {
  struct spike_case {
    const char* what;
    std::int32_t ground;      // height of the land
    std::int32_t own_height;  // of the viewer's cell
    std::int32_t bx, by;
  };
  // Spikes of 255 on the cells of the map's first row and column, just past the wrap, and
  // viewers 58 cells from them, where the rays start: the rectangles a group looks at for its
  // first steps cross the edges. The eye on the sea floor (raised to 128), on the land, and on a
  // peak, where most steps are skipped.
  const spike_case cases[] = {
      {"eye at the sea", 20, 20, 58, 58},         {"eye on the land", 130, 130, 197, 58},
      {"eye on a peak", 130, 255, 58, 198},       {"eye on the edge", 128, 200, 0, 0},
      {"eye at the far edge", 90, 140, 197, 197}, {"eye beside the edge", 130, 130, 59, 197},
  };
  for (const spike_case& c : cases) {
    relief r;
    std::fill(r.heights.begin(), r.heights.end(), static_cast<std::uint8_t>(c.ground));
    for (std::int32_t k = 0; k < 256; k += 2) {
      r.heights[cell(0, k)] = 255;
      r.heights[cell(k, 0)] = 255;
    }
    r.heights[cell(c.bx, c.by)] = static_cast<std::uint8_t>(c.own_height);
    r.map = r.heights;
    for (std::int32_t facing = 0; facing < 256; facing += 3)
      expect_kernels_agree(r, static_cast<std::uint8_t>(facing), c.bx, c.by, c.what);
  }
}

TEST(terrain_edges, EveryFacingClassOnRoughLandGroupByGroup) {
  // Each quarter of the turn and each heading on an axis (one heading component zero), with
  // the lanes' cells growing and shrinking along either axis, drawn group by group.
  relief r = slopes(120);
  std::uint32_t state = 99;
  for (std::uint8_t& h : r.heights) {
    state = state * 1103515245u + 12345u;
    if ((state >> 27) == 0) h = static_cast<std::uint8_t>(150 + (state >> 8) % 106);
  }
  r.map = r.heights;
  for (std::int32_t i = 0; i < 400; ++i) {
    state = state * 1103515245u + 12345u;
    r.map[(state >> 8) & 65535] = static_cast<std::uint8_t>(253 + (state >> 28) % 3);
  }
  for (std::int32_t facing :
       {0, 1, 31, 32, 33, 63, 64, 65, 96, 127, 128, 129, 160, 191, 192, 193, 224, 255})
    expect_kernels_agree(r, static_cast<std::uint8_t>(facing), 250, 6, "rough land");
}

}  // namespace
