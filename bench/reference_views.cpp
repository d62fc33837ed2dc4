#include "bench/reference_views.h"

#include "core/fixed_math.h"
#include "display/brain_view.h"
#include "display/font.h"

namespace {

// What a ray needs of the map cell it is in: the corner height, the three gradients of the
// bilinear patch (in eighths of a cell) and the being colour, or 0 for none.
struct terrain_cell {
  std::int32_t x;
  std::int32_t y;
  std::int32_t z00;
  std::int32_t gx;
  std::int32_t gy;
  std::int32_t gxy;
  std::int32_t colour;
};

std::uint32_t cell_offset(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint32_t>(x) & 255) + 256 * (static_cast<std::uint32_t>(y) & 255);
}

inline void cell_fetch(terrain_cell& cell, const std::uint8_t* topography, const std::uint8_t* map,
                       std::int32_t cx, std::int32_t cy) {
  const std::uint32_t o00 = cell_offset(cx, cy);
  const std::uint32_t o10 = cell_offset(cx + 1, cy);
  const std::uint32_t o01 = cell_offset(cx, cy + 1);
  const std::uint32_t o11 = cell_offset(cx + 1, cy + 1);
  const std::int32_t z00 = topography[o00];
  const std::int32_t z10 = topography[o10];
  const std::int32_t z01 = topography[o01];
  const std::int32_t z11 = topography[o11];
  cell.x = cx;
  cell.y = cy;
  cell.z00 = z00;
  cell.gx = (z10 - z00) * 8;
  cell.gy = (z01 - z00) * 8;
  cell.gxy = z11 - z10 - z01 + z00;
  // The last corner of the three in this order that holds a mark wins over the cell's own
  // value below 253.
  std::int32_t k = map[o00];
  if (k < 253) {
    if (map[o10] >= 253) k = map[o10];
    if (map[o01] >= 253) k = map[o01];
    if (map[o11] >= 253) k = map[o11];
  }
  cell.colour = k >= 253 ? k : 0;
}

}  // namespace

void reference_terrain_draw(std::uint8_t* terrain, const std::uint8_t* topography,
                            const std::uint8_t* map, std::uint8_t facing, std::int32_t bx,
                            std::int32_t by) {
  const std::int32_t sa = sine_table[(facing + 128) & 255] / 105;
  const std::int32_t sb = sine_table[(facing + 192) & 255] / 105;
  std::int32_t h0 = topography[cell_offset(bx, by)];
  if (h0 < 128) h0 = 128;
  const std::int32_t step_a = 2 * sb;
  const std::int32_t step_b = 2 * sa;

  for (std::int32_t x = 0; x < 256; ++x) {
    const std::int32_t c = x - 128;
    std::int32_t o = 65280 + x;
    std::int32_t t = h0 + 360;
    std::int32_t ua = c * sa + 464 * sb;
    std::int32_t ub = -c * sb + 464 * sa;
    terrain_cell cell;
    cell_fetch(cell, topography, map, (bx + (ua >> 11)) & 255, (by + (ub >> 11)) & 255);
    std::int32_t fx = (ua >> 8) & 7;
    std::int32_t fy = (ub >> 8) & 7;
    while (o >= 0) {
      const std::int32_t h = cell.z00 + ((cell.gx * fx + cell.gy * fy + cell.gxy * fx * fy) >> 6);
      const auto colour = static_cast<std::uint8_t>(cell.colour != 0 ? cell.colour : h);
      std::int32_t limit = (t - h) * 256;
      if (limit < -1) limit = -1;
      // Byte offsets, row * 256 + column: the fill runs up the column while o > limit, which
      // is for the rows counted here. Far from the top the first four rows are written
      // whether they belong to this step or not: a row above the fill is filled again by a
      // later step, so only the last write stays, and the column needs no unpredictable
      // branch for the usual short fills.
      std::int32_t rows = (o - limit + 255) >> 8;
      if (rows < 0) rows = 0;
      if (o >= 768) {
        terrain[o] = colour;
        terrain[o - 256] = colour;
        terrain[o - 512] = colour;
        terrain[o - 768] = colour;
        for (std::int32_t row = 4; row < rows; ++row) terrain[o - 256 * row] = colour;
      } else {
        for (std::int32_t row = 0; row < rows; ++row) terrain[o - 256 * row] = colour;
      }
      o -= 256 * rows;
      t -= 1;
      ua -= step_a;
      ub -= step_b;
      if (o < 0) break;
      fx = (ua >> 8) & 7;
      fy = (ub >> 8) & 7;
      const std::int32_t cx = (bx + (ua >> 11)) & 255;
      const std::int32_t cy = (by + (ub >> 11)) & 255;
      if (cx != cell.x || cy != cell.y) cell_fetch(cell, topography, map, cx, cy);
    }
  }
}

void reference_brain_draw(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin,
                          std::int32_t rate, pixel_pen pen) {
  char line[20];
  brain_rate_text(rate, line);
  text_render(line, 8, 12, pen);

  const std::int32_t ct = sine_table[(tilt + 64) & 255] / 105;
  const std::int32_t st = sine_table[tilt & 255] / 105;
  const std::int32_t cs = sine_table[(spin + 64) & 255] * 1152 / 26880;
  const std::int32_t ss = sine_table[spin & 255] * 1152 / 26880;
  const std::int32_t e1 = (ct * cs) >> 8;
  const std::int32_t e2 = -((ct * ss) >> 8);
  const std::int32_t e3 = (st * ss) >> 8;
  const std::int32_t e4 = -((st * cs) >> 8);
  const std::int32_t st1 = (st * 1152) >> 8;
  const std::int32_t ct1 = (ct * 1152) >> 8;

  const std::uint8_t* current = grid;
  const std::uint8_t* previous = grid + 32768;
  std::uint32_t index = 0;
  for (std::int32_t w = -16; w < 16; ++w) {
    for (std::int32_t v = -16; v < 16; ++v) {
      for (std::int32_t u = -16; u < 16; ++u, ++index) {
        if (((current[index] ^ previous[index]) >> 5) == 0) continue;
        const std::int32_t x = ss * u + cs * w;
        const std::int32_t y = e4 * u + ct1 * v + e3 * w;
        const std::int32_t d = e1 * u + st1 * v + e2 * w;
        const std::int32_t p = (d >> 11) + 256;
        const std::int32_t sx = ((x * p) >> 16) + 128;
        const std::int32_t sy = ((y * p) >> 16) + 128;
        pen.test(sx, sy, pen.context);
        if (d > 0) {
          pen.test(sx - 1, sy, pen.context);
          pen.test(sx + 1, sy, pen.context);
          pen.test(sx, sy - 1, pen.context);
          pen.test(sx, sy + 1, pen.context);
        }
      }
    }
  }
}
