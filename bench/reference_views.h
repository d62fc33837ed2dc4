// The Terrain and Brain drawers as they were first written, one ray step and one cell at a
// time, kept as the yardstick for the engine's faster ones: the benchmarks time them side by
// side, and the tests hold the engine's pixels to them byte for byte.
#pragma once

#include <cstdint>

#include "display/pixel.h"

// As terrain_draw: all 65536 pixels of `terrain` for a viewer on cell (bx, by) with `facing`.
void reference_terrain_draw(std::uint8_t* terrain, const std::uint8_t* topography,
                            const std::uint8_t* map, std::uint8_t facing, std::int32_t bx,
                            std::int32_t by);

// As brain_draw: the rate line, then every cell of `grid` (both halves, 65536 bytes) whose top
// three bits changed, through `pen` in index order.
void reference_brain_draw(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin,
                          std::int32_t rate, pixel_pen pen);
