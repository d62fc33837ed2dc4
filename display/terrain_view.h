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

#include <cstdint>

// Which code draws: portable runs anywhere, avx2 only where the processor has it.
enum class terrain_kernel : std::uint8_t { portable = 0, avx2 = 1 };

// Whether this processor runs `kind`.
bool terrain_kernel_runs(terrain_kernel kind);

// Overwrites all 65536 pixels of `terrain` for a viewer on cell (bx, by) with `facing`.
// `topography` and `map` are 256 x 256 bytes; only map values 253..255 are looked at.
void terrain_draw(std::uint8_t* terrain, const std::uint8_t* topography, const std::uint8_t* map,
                  std::uint8_t facing, std::int32_t bx, std::int32_t by);

// As terrain_draw, with the code `kind`; a kind the processor cannot run falls back to
// portable.
void terrain_draw_with(terrain_kernel kind, std::uint8_t* terrain, const std::uint8_t* topography,
                       const std::uint8_t* map, std::uint8_t facing, std::int32_t bx,
                       std::int32_t by);
