#include "display/brain_view.h"

#include "core/fixed_math.h"
#include "core/processor.h"
#include "display/font.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

// The projection of one tilt and spin, shared by every cell. Over all tilts, spins and cells
// no product leaves the int range (the largest, sine * 1152, is about 31 million) and every
// pixel, the arms of the crosses too, lands within x 21..234, y 2..253.
struct cloud_projection {
  std::int32_t ss, cs;
  std::int32_t e1, e2, e3, e4;
  std::int32_t st1, ct1;
};

cloud_projection cloud_projection_of(std::int32_t tilt, std::int32_t spin) {
  const std::int32_t ct = sine_table[(tilt + 64) & 255] / 105;
  const std::int32_t st = sine_table[tilt & 255] / 105;
  const std::int32_t cs = sine_table[(spin + 64) & 255] * 1152 / 26880;
  const std::int32_t ss = sine_table[spin & 255] * 1152 / 26880;
  return cloud_projection{ss,
                          cs,
                          (ct * cs) >> 8,
                          -((ct * ss) >> 8),
                          (st * ss) >> 8,
                          -((st * cs) >> 8),
                          (st * 1152) >> 8,
                          (ct * 1152) >> 8};
}

// Cell (x, y, z) of row r = y + 32 z, through `put` (a call of (x, y)).
template <typename putter>
inline void cloud_cell(const cloud_projection& q, std::uint32_t r, std::uint32_t x, putter& put) {
  const std::int32_t u = static_cast<std::int32_t>(x) - 16;
  const std::int32_t v = static_cast<std::int32_t>(r & 31) - 16;
  const std::int32_t w = static_cast<std::int32_t>(r >> 5) - 16;
  const std::int32_t px = q.ss * u + q.cs * w;
  const std::int32_t py = q.e4 * u + q.ct1 * v + q.e3 * w;
  const std::int32_t d = q.e1 * u + q.st1 * v + q.e2 * w;
  const std::int32_t p = (d >> 11) + 256;
  const std::int32_t sx = ((px * p) >> 16) + 128;
  const std::int32_t sy = ((py * p) >> 16) + 128;
  put(sx, sy);
  if (d > 0) {
    put(sx - 1, sy);
    put(sx + 1, sy);
    put(sx, sy - 1);
    put(sx, sy + 1);
  }
}

// The cloud's cells through `put`, in index order: the projection of brain_cloud_draw.
template <typename putter>
void cloud_cells(const std::uint32_t* rows, std::uint32_t first, std::uint32_t end,
                 const cloud_projection& q, putter put) {
  // Only the set bits are visited: a row word of 0 skips 32 unchanged cells at once.
  for (std::uint32_t r = first; r < end; ++r) {
    for (std::uint32_t bits = rows[r]; bits != 0; bits &= bits - 1)
      cloud_cell(q, r, static_cast<std::uint32_t>(__builtin_ctz(bits)), put);
  }
}

void cloud_cells_mono_portable(const std::uint32_t* rows, std::uint32_t first, std::uint32_t end,
                               const cloud_projection& q, std::uint8_t* buffer) {
  cloud_cells(rows, first, end, q,
              [buffer](std::int32_t x, std::int32_t y) { pixel_mono_clear(buffer, x, y); });
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
#define VELDMOOR_CLOUD_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// The AVX2 code takes the cells a batch at a time: their indices gathered from the row words,
// projected eight at a time, sorted into dots and crosses as packed writes, then written. The
// pen only clears bits, so the writes need not keep the cells' order.
constexpr std::uint32_t cloud_batch = 1024;

// For each 8-bit mask, the lanes of its set bits, lowest first, a byte each: the permutation
// that packs the chosen lanes of a vector to its front.
struct lane_packs {
  std::uint64_t of[256];
};

constexpr lane_packs lane_packs_make() {
  lane_packs packs{};
  for (std::uint32_t mask = 0; mask < 256; ++mask) {
    std::uint32_t count = 0;
    for (std::uint32_t lane = 0; lane < 8; ++lane)
      if (((mask >> lane) & 1) != 0) packs.of[mask] |= std::uint64_t{lane} << (8 * count++);
  }
  return packs;
}

constexpr lane_packs cloud_lane_packs = lane_packs_make();

// A cross whose left arm is pixel o (0..7) of its byte: the bits of that byte to keep for the
// middle row (bits 0..7; pixels past the byte's end are a spill write of their own), the
// bits to keep of the upright arms' bytes (bits 8..15), and whether those lie one byte on
// (bit 16).
struct cross_masks {
  std::uint32_t of[8];
};

constexpr cross_masks cross_masks_make() {
  cross_masks masks{};
  for (std::uint32_t o = 0; o < 8; ++o) {
    std::uint32_t middle = 0;
    for (std::uint32_t k = o; k < o + 3 && k < 8; ++k) middle |= 128u >> k;
    const std::uint32_t arm = o + 1;
    masks.of[o] = (~middle & 255u) | ((~(128u >> (arm & 7)) & 255u) << 8) | ((arm >> 3) << 16);
  }
  return masks;
}

constexpr cross_masks cloud_cross_masks = cross_masks_make();

// Appends the lanes of `values` that `mask` picks to out[count ..], writing 8 words there;
// returns the new count.
[[gnu::always_inline]] inline std::uint32_t lanes_append(__m256i values, std::uint32_t mask,
                                                         std::uint32_t* out, std::uint32_t count) {
  const __m256i order = _mm256_cvtepu8_epi32(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cloud_lane_packs.of[mask])));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + count),
                      _mm256_permutevar8x32_epi32(values, order));
  return count + static_cast<std::uint32_t>(__builtin_popcount(mask));
}

// The lanes whose top bit is set, as the low 8 bits.
[[gnu::always_inline]] inline std::uint32_t lanes_of(__m256i test) {
  return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(test)));
}

void cloud_cells_mono_avx2(const std::uint32_t* rows, std::uint32_t first, std::uint32_t end,
                           const cloud_projection& q, std::uint8_t* buffer) {
  alignas(32) std::uint32_t cells[cloud_batch + 8];
  alignas(32) std::uint32_t dots[cloud_batch + 8];
  alignas(32) std::uint32_t crosses[cloud_batch + 8];
  auto put = [buffer](std::int32_t x, std::int32_t y) { pixel_mono_clear(buffer, x, y); };
  const __m256i ss = _mm256_set1_epi32(q.ss);
  const __m256i cs = _mm256_set1_epi32(q.cs);
  const __m256i e1 = _mm256_set1_epi32(q.e1);
  const __m256i e2 = _mm256_set1_epi32(q.e2);
  const __m256i e3 = _mm256_set1_epi32(q.e3);
  const __m256i e4 = _mm256_set1_epi32(q.e4);
  const __m256i st1 = _mm256_set1_epi32(q.st1);
  const __m256i ct1 = _mm256_set1_epi32(q.ct1);
  const __m256i c1 = _mm256_set1_epi32(1);
  const __m256i c5 = _mm256_set1_epi32(5);
  const __m256i c7 = _mm256_set1_epi32(7);
  const __m256i c16 = _mm256_set1_epi32(16);
  const __m256i c31 = _mm256_set1_epi32(31);
  const __m256i c128 = _mm256_set1_epi32(128);
  const __m256i c253 = _mm256_set1_epi32(253);
  const __m256i c255 = _mm256_set1_epi32(255);
  const __m256i c256 = _mm256_set1_epi32(256);

  std::uint32_t r = first;
  while (r < end) {
    std::uint32_t n = 0;
    // Whole rows, while another row's 32 cells would still fit.
    for (; r < end && n <= cloud_batch - 32; ++r) {
      for (std::uint32_t bits = rows[r]; bits != 0; bits &= bits - 1)
        cells[n++] = r * 32 + static_cast<std::uint32_t>(__builtin_ctz(bits));
    }
    // The last group's spare lanes: defined, and never written out.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + n), _mm256_setzero_si256());

    std::uint32_t dot_count = 0;
    std::uint32_t cross_count = 0;
    for (std::uint32_t i = 0; i < n; i += 8) {
      const std::uint32_t live = n - i >= 8 ? 255u : (1u << (n - i)) - 1;
      const __m256i cell = _mm256_load_si256(reinterpret_cast<const __m256i*>(cells + i));
      const __m256i u = _mm256_sub_epi32(_mm256_and_si256(cell, c31), c16);
      const __m256i v = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(cell, 5), c31), c16);
      const __m256i w = _mm256_sub_epi32(_mm256_srli_epi32(cell, 10), c16);
      // The scalar code's int products: none overflows, so the low halves are the products.
      const __m256i px = _mm256_add_epi32(_mm256_mullo_epi32(ss, u), _mm256_mullo_epi32(cs, w));
      const __m256i py =
          _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(e4, u), _mm256_mullo_epi32(ct1, v)),
                           _mm256_mullo_epi32(e3, w));
      const __m256i d =
          _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(e1, u), _mm256_mullo_epi32(st1, v)),
                           _mm256_mullo_epi32(e2, w));
      const __m256i p = _mm256_add_epi32(_mm256_srai_epi32(d, 11), c256);
      const __m256i sx = _mm256_add_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(px, p), 16), c128);
      const __m256i sy = _mm256_add_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(py, p), 16), c128);

      // A cell whose cross may leave the image (none does) goes to the scalar code's writes.
      const __m256i far_x = _mm256_sub_epi32(sx, c1);
      const __m256i corner = _mm256_max_epu32(far_x, _mm256_sub_epi32(sy, c1));
      const std::uint32_t inside =
          lanes_of(_mm256_cmpeq_epi32(_mm256_min_epu32(corner, c253), corner));
      const std::uint32_t near = lanes_of(_mm256_cmpgt_epi32(d, _mm256_setzero_si256()));
      for (std::uint32_t stray = live & ~inside; stray != 0; stray &= stray - 1) {
        const std::uint32_t at = cells[i + static_cast<std::uint32_t>(__builtin_ctz(stray))];
        cloud_cell(q, at >> 5, at & 31, put);
      }

      // Writes of a byte each, all of them: a wider read of bytes just written one at a time
      // would wait for the writes to reach the cache.
      const __m256i row = _mm256_slli_epi32(sy, 5);
      const __m256i dot_keep =
          _mm256_xor_si256(_mm256_srlv_epi32(c128, _mm256_and_si256(sx, c7)), c255);
      const __m256i dot = _mm256_or_si256(_mm256_or_si256(_mm256_srai_epi32(sx, 3), row),
                                          _mm256_slli_epi32(dot_keep, 16));
      const __m256i left = _mm256_and_si256(far_x, c7);
      const __m256i left_byte = _mm256_or_si256(_mm256_srai_epi32(far_x, 3), row);
      const __m256i cross = _mm256_or_si256(left_byte, _mm256_slli_epi32(left, 16));
      // The middle row's pixels past the left arm's byte: the first one or two of the next.
      const __m256i spill_keep = _mm256_srlv_epi32(c255, _mm256_sub_epi32(left, c5));
      const __m256i spill =
          _mm256_or_si256(_mm256_add_epi32(left_byte, c1), _mm256_slli_epi32(spill_keep, 16));
      const std::uint32_t spills = lanes_of(_mm256_cmpgt_epi32(left, c5));
      dot_count = lanes_append(dot, live & inside & ~near, dots, dot_count);
      dot_count = lanes_append(spill, live & inside & near & spills, dots, dot_count);
      cross_count = lanes_append(cross, live & inside & near, crosses, cross_count);
    }

    for (std::uint32_t k = 0; k < dot_count; ++k)
      buffer[dots[k] & 0xFFFFu] &= static_cast<std::uint8_t>(dots[k] >> 16);
    for (std::uint32_t k = 0; k < cross_count; ++k) {
      const std::uint32_t at = crosses[k] & 0xFFFFu;
      const std::uint32_t masks = cloud_cross_masks.of[crosses[k] >> 16];
      buffer[at] &= static_cast<std::uint8_t>(masks);
      const std::uint32_t arm = at + (masks >> 16);
      const auto arm_keep = static_cast<std::uint8_t>(masks >> 8);
      buffer[arm - 32] &= arm_keep;
      buffer[arm + 32] &= arm_keep;
    }
  }
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool cloud_kernel_runs(cloud_kernel kind) {
  switch (kind) {
    case cloud_kernel::portable:
      return true;
    case cloud_kernel::avx2:
#if defined(VELDMOOR_CLOUD_AVX2)
      return processor_has_avx2();
#else
      return false;
#endif
  }
  return false;
}

void brain_cloud_cells_draw_with(cloud_kernel kind, const std::uint32_t* rows,
                                 std::uint32_t first_row, std::uint32_t row_count,
                                 std::int32_t tilt, std::int32_t spin, pixel_pen pen) {
  const std::uint32_t first = first_row < 1024 ? first_row : 1024;
  const std::uint32_t end = row_count < 1024 - first ? first + row_count : 1024;
  const cloud_projection q = cloud_projection_of(tilt, spin);
  if (pen.test == pixel_draw_mono) {
    // The 1-bit pen's own writes, inline: a call a pixel costs more than the pixel.
    auto* buffer = static_cast<std::uint8_t*>(pen.context);
#if defined(VELDMOOR_CLOUD_AVX2)
    if (kind == cloud_kernel::avx2 && cloud_kernel_runs(kind)) {
      cloud_cells_mono_avx2(rows, first, end, q, buffer);
      return;
    }
#endif
    cloud_cells_mono_portable(rows, first, end, q, buffer);
    return;
  }
  cloud_cells(rows, first, end, q,
              [&pen](std::int32_t x, std::int32_t y) { pen.test(x, y, pen.context); });
}

void brain_cloud_cells_draw(const std::uint32_t* rows, std::uint32_t first_row,
                            std::uint32_t row_count, std::int32_t tilt, std::int32_t spin,
                            pixel_pen pen) {
  brain_cloud_cells_draw_with(cloud_kernel::avx2, rows, first_row, row_count, tilt, spin, pen);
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
