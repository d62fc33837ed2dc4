#include "display/brain_view.h"

#include "core/fixed_math.h"
#include "display/font.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void brain_rate_text(std::int32_t rate, char* out) {
  const char pattern[] = "     X.X BCPS      ";
  for (std::uint32_t i = 0; i < sizeof pattern; ++i) out[i] = pattern[i];
  std::int32_t divisor = 1000000;
  for (std::uint32_t j = 0; j < 5; ++j) {
    if (rate >= divisor) out[j] = static_cast<char>('0' + (rate / divisor) % 10);
    divisor /= 10;
  }
  out[5] = static_cast<char>('0' + (rate / 10) % 10);
  out[7] = static_cast<char>('0' + rate % 10);
}

void brain_grid_changed_rows(const std::uint8_t* grid, std::uint32_t* rows) {
  const std::uint8_t* current = grid;
  const std::uint8_t* previous = grid + 32768;
  for (std::uint32_t r = 0; r < 1024; ++r) {
#if defined(__SSE2__)
    // Sixteen cells a compare: their exclusive or has a top bit set, or it does not.
    const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xE0));
    std::uint32_t same = 0;
    for (std::uint32_t half = 0; half < 2; ++half) {
      const std::uint32_t at = r * 32 + 16 * half;
      const __m128i differ =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(current + at)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + at)));
      same |= static_cast<std::uint32_t>(_mm_movemask_epi8(
                  _mm_cmpeq_epi8(_mm_and_si128(differ, top_bits), _mm_setzero_si128())))
              << (16 * half);
    }
    rows[r] = ~same;
#else
    std::uint32_t word = 0;
    for (std::uint32_t x = 0; x < 32; ++x) {
      const std::uint32_t at = r * 32 + x;
      // The exclusive or reaches 32 exactly when one of the top three bits differs.
      word |= ((static_cast<std::uint32_t>(current[at] ^ previous[at]) + 224) >> 8) << x;
    }
    rows[r] = word;
#endif
  }
}

namespace {

// The cloud's cells through `put` (a call of (x, y)): the projection of brain_cloud_draw.
template <typename putter>
void cloud_cells(const std::uint32_t* rows, std::uint32_t first, std::uint32_t end,
                 std::int32_t tilt, std::int32_t spin, putter put) {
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

  // Only the set bits are visited: a row word of 0 skips 32 unchanged cells at once.
  for (std::uint32_t r = first; r < end; ++r) {
    const std::int32_t v = static_cast<std::int32_t>(r & 31) - 16;
    const std::int32_t w = static_cast<std::int32_t>(r >> 5) - 16;
    for (std::uint32_t bits = rows[r]; bits != 0; bits &= bits - 1) {
      const std::int32_t u = __builtin_ctz(bits) - 16;
      const std::int32_t x = ss * u + cs * w;
      const std::int32_t y = e4 * u + ct1 * v + e3 * w;
      const std::int32_t d = e1 * u + st1 * v + e2 * w;
      const std::int32_t p = (d >> 11) + 256;
      const std::int32_t sx = ((x * p) >> 16) + 128;
      const std::int32_t sy = ((y * p) >> 16) + 128;
      put(sx, sy);
      if (d > 0) {
        put(sx - 1, sy);
        put(sx + 1, sy);
        put(sx, sy - 1);
        put(sx, sy + 1);
      }
    }
  }
}

}  // namespace

void brain_cloud_cells_draw(const std::uint32_t* rows, std::uint32_t first_row,
                            std::uint32_t row_count, std::int32_t tilt, std::int32_t spin,
                            pixel_pen pen) {
  const std::uint32_t first = first_row < 1024 ? first_row : 1024;
  const std::uint32_t end = row_count < 1024 - first ? first + row_count : 1024;
  if (pen.test == pixel_draw_mono) {
    // The 1-bit pen's own writes, inline: a call a pixel costs more than the pixel.
    auto* buffer = static_cast<std::uint8_t*>(pen.context);
    cloud_cells(rows, first, end, tilt, spin,
                [buffer](std::int32_t x, std::int32_t y) { pixel_mono_clear(buffer, x, y); });
    return;
  }
  cloud_cells(rows, first, end, tilt, spin,
              [&pen](std::int32_t x, std::int32_t y) { pen.test(x, y, pen.context); });
}

void brain_cloud_draw(const std::uint32_t* rows, std::int32_t tilt, std::int32_t spin,
                      std::int32_t rate, pixel_pen pen) {
  brain_rate_line_draw(rate, pen);
  brain_cloud_cells_draw(rows, 0, 1024, tilt, spin, pen);
}

void brain_rate_line_draw(std::int32_t rate, pixel_pen pen) {
  char line[20];
  brain_rate_text(rate, line);
  text_render(line, 8, 12, pen);
}

void brain_draw(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin, std::int32_t rate,
                pixel_pen pen) {
  std::uint32_t rows[1024];
  brain_grid_changed_rows(grid, rows);
  brain_cloud_draw(rows, tilt, spin, rate, pen);
}
