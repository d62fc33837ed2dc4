#include "beings/sight.h"

#include "beings/being.h"
#include "core/fixed_math.h"
#include "land/landscape.h"

namespace {

// The straight line from a being's eye to its target, as a height over each map cell.
struct sight_line {
  std::int32_t base;
  std::int32_t slope_x;  // height change per map cell, scaled by 512
  std::int32_t slope_y;
  const landscape* land;
};

// Heights of the sea count as the sea surface, a flat floor at the water line.
std::int32_t ground_height(const landscape& land, std::int32_t x, std::int32_t y) {
  const std::int32_t h = topography_height(land, x, y);
  return h < water_line ? water_line : h;
}

// Stops where the ground rises above the line. The cell is wrapped to read the map, but the
// line's height uses the unwrapped cell, so it keeps rising or falling across the seam.
bool sight_point_blocked(const sight_line& line, std::int32_t px, std::int32_t py) {
  const std::int32_t z = ((px * line.slope_x + py * line.slope_y) >> 9) + line.base;
  return z < ground_height(*line.land, px, py);
}

// The walk of line_trace with the test `stop` (a call of (x, y), true to stop), so that the sight
// test runs inline instead of through a walker's call per point.
template <typename test>
std::int32_t points_walk(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy,
                         test stop) {
  if (stop(x, y)) return 1;
  if (dx == 0 && dy == 0) return 0;
  // Unsigned throughout: |INT32_MIN| and points past the int range wrap instead of overflowing.
  const std::uint32_t ax =
      dx < 0 ? 0u - static_cast<std::uint32_t>(dx) : static_cast<std::uint32_t>(dx);
  const std::uint32_t ay =
      dy < 0 ? 0u - static_cast<std::uint32_t>(dy) : static_cast<std::uint32_t>(dy);
  const std::uint32_t sx = dx > 0 ? 1u : (dx < 0 ? ~0u : 0u);
  const std::uint32_t sy = dy > 0 ? 1u : (dy < 0 ? ~0u : 0u);
  std::uint32_t px = static_cast<std::uint32_t>(x);
  std::uint32_t py = static_cast<std::uint32_t>(y);
  if (ax >= ay) {
    std::uint32_t err = ax >> 1;
    for (std::uint32_t n = 0; n < ax; ++n) {
      err += ay;
      if (err >= ax) {
        err -= ax;
        py += sy;
      }
      px += sx;
      if (stop(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py))) return 1;
    }
  } else {
    std::uint32_t err = ay >> 1;
    for (std::uint32_t n = 0; n < ay; ++n) {
      err += ax;
      if (err >= ay) {
        err -= ay;
        px += sx;
      }
      py += sy;
      if (stop(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py))) return 1;
    }
  }
  return 0;
}

}  // namespace

std::int32_t line_trace(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy,
                        line_walker walker) {
  return points_walk(x, y, dx, dy, [&walker](std::int32_t px, std::int32_t py) {
    return walker.test(px, py, walker.context) != 0;
  });
}

namespace {

// Whether the ground rises above the line somewhere on line_trace's points.
std::int32_t sight_walk_blocked(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy,
                                const sight_line& line) {
  return points_walk(x, y, dx, dy, [&line](std::int32_t px, std::int32_t py) {
    return sight_point_blocked(line, px, py);
  });
}

}  // namespace

sight_eye sight_eye_of(const world& w, std::uint32_t index) {
  const being& b = w.beings[index];
  sight_eye eye;
  eye.land = w.land;
  eye.x = b.location_x;
  eye.y = b.location_y;
  eye.fx = heading_x(b.facing) >> 9;
  eye.fy = heading_y(b.facing) >> 9;
  eye.h0 = ground_height(*w.land, eye.x >> 6, eye.y >> 6);
  return eye;
}

std::int32_t sight_eye_sees(const sight_eye& eye, std::int32_t target_x, std::int32_t target_y) {
  if (sight_eye_faces(eye, target_x, target_y) == 0) return 0;
  // Plain differences: a target across the map seam is seen the long way round.
  const std::int32_t dx = static_cast<std::int32_t>(static_cast<std::uint16_t>(target_x)) - eye.x;
  const std::int32_t dy = static_cast<std::int32_t>(static_cast<std::uint16_t>(target_y)) - eye.y;
  if (dx == 0 && dy == 0) return 1;

  const std::int32_t cx = dx >> 6;
  const std::int32_t cy = dy >> 6;

  const std::int32_t bx = eye.x >> 6;
  const std::int32_t by = eye.y >> 6;
  if (cx == 0 && cy == 0) return 1;

  const landscape& land = *eye.land;
  const std::int32_t h1 = ground_height(land, bx + cx, by + cy);
  const std::int32_t dh = h1 - eye.h0;
  std::int32_t d2 = cx * cx + cy * cy;
  if (d2 == 0) d2 = 1;

  sight_line line;
  line.slope_x = (cx * 512 * dh) / d2;
  line.slope_y = (cy * 512 * dh) / d2;
  // The eye stands 3 above the being's own cell, so the walk's first point never stops it.
  line.base = (eye.h0 + 3) - ((bx * line.slope_x + by * line.slope_y) >> 9);
  line.land = &land;
  return sight_walk_blocked(bx, by, cx, cy, line) != 0 ? 0 : 1;
}

std::int32_t line_of_sight(const world& w, std::uint32_t index, std::int32_t target_x,
                           std::int32_t target_y) {
  return sight_eye_sees(sight_eye_of(w, index), target_x, target_y);
}
