// The Terrain view: the land round the selected being in relief, seen obliquely from behind
// and above, its heading up the screen. One ray per screen column marches front to back over
// the topography and fills the column from the bottom row upward, so nothing behind what is
// already drawn shows and every pixel is written exactly once.
//   - pixels are palette indices: the bilinear height under the ray, or a being mark
//     (253..255) found in the map buffer at the ray's cell or its east, south or south-east
//     neighbour.
//   - ray positions: 2048 units a map cell; the map wraps mod 256 both ways.
//   - two codes give the same bytes: a portable one, a ray at a time, and one for processors
//     with AVX2 that marches 16 neighbouring columns in lock-step; terrain_draw takes the best
//     the processor runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/map_marks.h"

// Which code draws: portable runs anywhere, avx2 only where the processor has it.
enum class terrain_kernel : std::uint8_t { portable = 0, avx2 = 1 };

// Whether this processor runs `kind`.
bool terrain_kernel_runs(terrain_kernel kind);

// The columns of a picture in groups, the unit in which parts of it are drawn (on any thread,
// in any order: a group writes only its own columns).
constexpr std::int32_t terrain_group_columns = 16;
constexpr std::int32_t terrain_groups = 256 / terrain_group_columns;

// The Map's marks kept apart from it, for a picture that must not read the Map, and the flag
// another thread sets once the cells hold their palette indices (none: they already do). Where
// the marks lie is final from the start.
struct terrain_marks {
  const map_marks* marks;
  const std::atomic<bool>* inked;
};

// What every column of one picture shares, worked out once: the viewer, the heading and, for
// the AVX2 code, where marks lie.
struct terrain_picture {
  terrain_kernel kind;  // one the processor runs
  const std::uint8_t* topography;
  const std::uint8_t* map;  // none: the map's marks are `apart`, over the topography
  terrain_marks apart;
  std::int32_t sa, sb;  // the heading's components, scaled by 256 and negated
  std::int32_t bx, by;  // the viewer's cell, 0..255
  std::int32_t h0;      // the eye's ground, at least the sea level
  // For the AVX2 code: bit x of row y set where a mark (253 or more) lies in the map's square
  // of 4 x 4 cells (x, y) or in the squares east, south or south-east of it; with `marks`, only
  // where one of theirs lies, heights of 253 and more being found as the rays meet them.
  std::uint64_t marked[64];
};

// Sets up `picture` for a viewer on cell (bx, by) with `facing`, to be drawn by `kind`, or by
// the portable code where the processor cannot run it. It reads the map now (the AVX2 code's
// marks) and keeps both buffers for the drawing: they must not change in between.
void terrain_picture_begin(terrain_picture& picture, terrain_kernel kind,
                           const std::uint8_t* topography, const std::uint8_t* map,
                           std::uint8_t facing, std::int32_t bx, std::int32_t by);

// The same for a map not drawn yet, or drawn over after: its marks are `apart`, and every
// other cell holds the topography's value. Nothing of them may change until the drawing is
// done, but the inks while the flag is still clear: the drawing reads no mark before it is set.
void terrain_picture_begin_marks(terrain_picture& picture, terrain_kernel kind,
                                 const std::uint8_t* topography, const terrain_marks& apart,
                                 std::uint8_t facing, std::int32_t bx, std::int32_t by);

// Whether the picture of a viewer on cell (bx, by) with `facing` may read the map anywhere
// within `reach` cells of cell (x, y); false only where it certainly reads nothing there, so a
// drawer may leave out the marks of a being it says false for.
bool terrain_view_may_read(std::uint8_t facing, std::int32_t bx, std::int32_t by, std::int32_t x,
                           std::int32_t y, std::int32_t reach);

// Overwrites the columns of groups first_group .. first_group + groups - 1 (clipped to
// 0 .. terrain_groups - 1) of `terrain`, exactly as terrain_draw draws them.
void terrain_picture_draw(const terrain_picture& picture, std::uint8_t* terrain,
                          std::int32_t first_group, std::int32_t groups);

// Overwrites all 65536 pixels of `terrain` for a viewer on cell (bx, by) with `facing`.
// `topography` and `map` are 256 x 256 bytes; only map values 253..255 are looked at.
void terrain_draw(std::uint8_t* terrain, const std::uint8_t* topography, const std::uint8_t* map,
                  std::uint8_t facing, std::int32_t bx, std::int32_t by);

// As terrain_draw, with the code `kind`; a kind the processor cannot run falls back to
// portable.
void terrain_draw_with(terrain_kernel kind, std::uint8_t* terrain, const std::uint8_t* topography,
                       const std::uint8_t* map, std::uint8_t facing, std::int32_t bx,
                       std::int32_t by);
