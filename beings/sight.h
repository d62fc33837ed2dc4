// Walking the integer points of a line, and whether a being sees a location.
#pragma once

#include <cstdint>

#include "beings/world_record.h"

// The test asked at each point: non-zero stops the walk. line_trace never looks into context.
struct line_walker {
  std::int32_t (*test)(std::int32_t x, std::int32_t y, void* context);
  void* context;
};

// Walks from (x, y) by (dx, dy); 1 if the test stopped the walk, 0 if the whole line was
// walked. No wrapping or clipping.
std::int32_t line_trace(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy,
                        line_walker walker);

// 1 when being `index` sees the target location (location units, taken as 16-bit), else 0:
// the target lies ahead and the ground nowhere rises above the eye line. Changes nothing.
std::int32_t line_of_sight(const world& w, std::uint32_t index, std::int32_t target_x,
                           std::int32_t target_y);

// What line_of_sight needs of the looking being, taken once for many looks.
struct sight_eye {
  const landscape* land;
  std::int32_t x, y;    // location units
  std::int32_t fx, fy;  // the facing, as heading_x and heading_y >> 9
  std::int32_t h0;      // the ground under the being's map cell
};

// The eye of being `index` as it stands now.
sight_eye sight_eye_of(const world& w, std::uint32_t index);

// line_of_sight for the being `eye` was taken from, while it has not moved or turned.
std::int32_t sight_eye_sees(const sight_eye& eye, std::int32_t target_x, std::int32_t target_y);

// 0 when the target lies behind the eye, so that sight_eye_sees is 0 whatever the ground; 1
// otherwise. The cheap first part of a look, with no walk and no branch, so that a search can
// sift many candidates with it.
inline std::int32_t sight_eye_faces(const sight_eye& eye, std::int32_t target_x,
                                    std::int32_t target_y) {
  // Plain differences: a target across the map seam is seen the long way round.
  const std::int32_t dx = static_cast<std::int32_t>(static_cast<std::uint16_t>(target_x)) - eye.x;
  const std::int32_t dy = static_cast<std::int32_t>(static_cast<std::uint16_t>(target_y)) - eye.y;
  // At the eye itself, or not behind (square to the side still passes).
  return static_cast<std::int32_t>((dx == 0) & (dy == 0)) |
         static_cast<std::int32_t>(eye.fx * (dx >> 6) + eye.fy * (dy >> 6) >= 0);
}
