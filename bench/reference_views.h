// The Brain drawer as it was first written, one cell at a time, kept as the yardstick for the
// engine's faster one: the benchmarks time them side by side, and the tests hold the engine's
// pen calls to it. (The Terrain view's first drawer is its portable code, display/terrain_view.h.)
#pragma once

#include <cstdint>

#include "display/pixel.h"

// As brain_draw: the rate line, then every cell of `grid` (both halves, 65536 bytes) whose top
// three bits changed, through `pen` in index order.
void reference_brain_draw(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin,
                          std::int32_t rate, pixel_pen pen);
