// Ranges of Terrain groups that run off either end, or hold none, are clipped to the groups
// that exist: each draws exactly the columns of the groups inside, with either code.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/terrain_view.h"

namespace {

TEST(terrain_groups_clip, RangesOffEitherEndDrawOnlyTheGroupsInside) {
  std::vector<std::uint8_t> heights(65536), map(65536);
  for (std::uint32_t k = 0; k < 65536; ++k) {
    heights[k] = static_cast<std::uint8_t>(100 + (k * 7 + (k >> 8) * 3) % 90);
    map[k] = heights[k];
  }
  map[130 + 256 * 140] = 255;
  struct range_case {
    std::int32_t first, groups;
    std::int32_t inside_first, inside_end;  // the groups that must be drawn
  };
  const range_case cases[] = {
      {terrain_groups + 1, 1, 0, 0},
      {terrain_groups + 3, 4, 0, 0},
      {100, -50, 0, 0},
      {terrain_groups, 4, 0, 0},
      {-5, 3, 0, 0},
      {3, -2, 0, 0},
      {5, 0, 0, 0},
      {-1, 2, 0, 1},
      {-40, 45, 0, 5},
      {14, 9, 14, 16},
      {-3, 100, 0, 16},
      {7, 1, 7, 8},
  };
  for (terrain_kernel kind : {terrain_kernel::portable, terrain_kernel::avx2}) {
    terrain_picture picture;
    terrain_picture_begin(picture, kind, heights.data(), map.data(), 40, 128, 130);
    std::vector<std::uint8_t> whole(65536, 1);
    terrain_picture_draw(picture, whole.data(), 0, terrain_groups);
    for (const range_case& c : cases) {
      std::vector<std::uint8_t> part(65536, 1);
      terrain_picture_draw(picture, part.data(), c.first, c.groups);
      std::vector<std::uint8_t> expected(65536, 1);
      for (std::int32_t x = c.inside_first * terrain_group_columns;
           x < c.inside_end * terrain_group_columns; ++x)
        for (std::int32_t y = 0; y < 256; ++y) expected[x + 256 * y] = whole[x + 256 * y];
      EXPECT_EQ(part, expected) << "groups from " << c.first << ", " << c.groups;
    }
  }
}

}  // namespace
