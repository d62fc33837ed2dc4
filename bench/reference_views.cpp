/*
 * Draws the changed cells of a 32 x 32 x 32 grid as a turned solid in perspective. Fixed-point
 * products of the two angles' sines are worked out once, then each changed cell is projected and
 * handed to the pen, nearer ones as a larger mark.
 */
#include "bench/reference_views.h"

#include "core/fixed_math.h"
#include "display/brain_view.h"
#include "display/font.h"

void reference_brain_draw(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin,
                          std::int32_t rate, pixel_pen pen) {
  char line[20];
  brain_rate_text(rate, line);
  text_render(line, 8, 12, pen);

  // A full turn is 256 steps, so adding 64 reads the cosine from the sine table.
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
        // A change counts when it crosses a multiple of 32: 31 to 32 is drawn, 32 to 63 is not.
        if (((current[index] ^ previous[index]) >> 5) == 0) continue;
        const std::int32_t x = ss * u + cs * w;
        const std::int32_t y = e4 * u + ct1 * v + e3 * w;
        const std::int32_t d = e1 * u + st1 * v + e2 * w;
        // At depth 0 the factor is 256, and each 2048 of depth adds 1, so cells with a larger d
        // spread further from the centre at 128.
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
