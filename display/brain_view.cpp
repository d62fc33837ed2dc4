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

// The AVX2 code takes the cells a batch at a time: their indices gathered from the row words
// (or whole rows, where most cells changed), projected sixteen at a time, sorted into packed
// byte writes, then written. The pen only clears bits, so the writes need not keep the cells'
// order.
//   - 16-bit lanes: over all tilts, spins and cells the coefficients, their products with u,
//     v and w, and x, y and d (at most 31856 in size) fit, so wrapping sums give the int
//     sums; the high half of the 32-bit product is (x * p) >> 16.
//   - a write is a byte address (bits 0..12) and a pixel of that byte (bits 13..15).
constexpr std::uint32_t cloud_batch = 1024;

// For each 8-bit mask, the byte shuffle that packs the 16-bit lanes it picks, lowest first,
// to the front of 8 lanes.
struct lane_packs {
  std::uint8_t of[256][16];
};

constexpr lane_packs lane_packs_make() {
  lane_packs packs{};
  for (std::uint32_t mask = 0; mask < 256; ++mask) {
    std::uint32_t count = 0;
    for (std::uint32_t lane = 0; lane < 8; ++lane) {
      if (((mask >> lane) & 1) == 0) continue;
      packs.of[mask][2 * count] = static_cast<std::uint8_t>(2 * lane);
      packs.of[mask][2 * count + 1] = static_cast<std::uint8_t>(2 * lane + 1);
      ++count;
    }
  }
  return packs;
}

constexpr lane_packs cloud_lane_packs = lane_packs_make();

// For pixel b (0..7) of a byte: the bits to keep for the pixel alone (bits 0..7), and for
// it with its neighbours in the byte, the middle row of a cross (bits 8..15). A neighbour in
// the next or previous byte is a write of its own.
struct pixel_masks {
  std::uint16_t of[8];
};

constexpr pixel_masks pixel_masks_make() {
  pixel_masks masks{};
  for (std::uint32_t b = 0; b < 8; ++b) {
    std::uint32_t middle = 128u >> b;
    if (b > 0) middle |= 256u >> b;
    if (b < 7) middle |= 64u >> b;
    masks.of[b] = static_cast<std::uint16_t>((~(128u >> b) & 255u) | ((~middle & 255u) << 8));
  }
  return masks;
}

constexpr pixel_masks cloud_pixel_masks = pixel_masks_make();

// Appends the 16-bit lanes of `values` that `mask` picks (lanes 0..7 in bits 0..7, lanes 8..15
// in bits 16..23) to out[count ..], writing 16 lanes there; returns the new count.
[[gnu::always_inline]] inline std::uint32_t lanes_append(__m256i values, std::uint32_t mask,
                                                         std::uint16_t* out, std::uint32_t count) {
  const std::uint32_t low = mask & 255;
  const std::uint32_t high = (mask >> 16) & 255;
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out + count),
      _mm_shuffle_epi8(
          _mm256_castsi256_si128(values),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(cloud_lane_packs.of[low]))));
  count += static_cast<std::uint32_t>(__builtin_popcount(low));
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out + count),
      _mm_shuffle_epi8(
          _mm256_extracti128_si256(values, 1),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(cloud_lane_packs.of[high]))));
  return count + static_cast<std::uint32_t>(__builtin_popcount(high));
}

// The 16-bit lanes whose tests are all ones: lanes 0..7 in bits 0..7, 8..15 in bits 16..23.
[[gnu::always_inline]] inline std::uint32_t lanes_of(__m256i test) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(test, test))) &
         0xFF00FFu;
}

// `value` in all 16-bit lanes.
[[gnu::always_inline]] inline __m256i lanes(std::int32_t value) {
  return _mm256_set1_epi16(static_cast<std::int16_t>(value));
}

// The write of pixel (x, y), both inside the image.
[[gnu::always_inline]] inline __m256i pixel_write(__m256i x, __m256i row) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(x, 3), row), _mm256_slli_epi16(x, 13));
}

// The writes of a batch's cells, made once all are projected.
struct cloud_batch_writes {
  alignas(32) std::uint16_t dots[cloud_batch + 16];  // dots and spills: one a cell at most
  alignas(32) std::uint16_t crosses[cloud_batch + 16];
  std::uint32_t dot_count;
  std::uint32_t cross_count;
};

// The projection's coefficients in all lanes.
struct cloud_lanes {
  __m256i ss, cs, e1, e2, e3, e4, st1, ct1;
};

// Projects 16 cells (indices r * 32 + x) and appends the writes of those `live` picks (lanes
// 0..7 in bits 0..7, lanes 8..15 in bits 16..23).
[[gnu::always_inline]] inline void cells_project(const cloud_lanes& k, const cloud_projection& q,
                                                 __m256i cell, std::uint32_t live,
                                                 std::uint8_t* buffer, cloud_batch_writes& out) {
  const __m256i c1 = lanes(1);
  const __m256i c7 = lanes(7);
  const __m256i c16 = lanes(16);
  const __m256i c31 = lanes(31);
  const __m256i u = _mm256_sub_epi16(_mm256_and_si256(cell, c31), c16);
  const __m256i v = _mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi16(cell, 5), c31), c16);
  const __m256i w = _mm256_sub_epi16(_mm256_srli_epi16(cell, 10), c16);
  const __m256i px = _mm256_add_epi16(_mm256_mullo_epi16(k.ss, u), _mm256_mullo_epi16(k.cs, w));
  const __m256i py =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(k.e4, u), _mm256_mullo_epi16(k.ct1, v)),
                       _mm256_mullo_epi16(k.e3, w));
  const __m256i d =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(k.e1, u), _mm256_mullo_epi16(k.st1, v)),
                       _mm256_mullo_epi16(k.e2, w));
  const __m256i p = _mm256_add_epi16(_mm256_srai_epi16(d, 11), lanes(256));
  const __m256i sx = _mm256_add_epi16(_mm256_mulhi_epi16(px, p), lanes(128));
  const __m256i sy = _mm256_add_epi16(_mm256_mulhi_epi16(py, p), lanes(128));

  // A cell whose cross may leave the image (none does) goes to the scalar code's writes.
  const __m256i corner = _mm256_max_epu16(_mm256_sub_epi16(sx, c1), _mm256_sub_epi16(sy, c1));
  const std::uint32_t inside =
      lanes_of(_mm256_cmpeq_epi16(_mm256_min_epu16(corner, lanes(253)), corner)) & live;
  if (inside != live) {
    alignas(32) std::uint16_t stray[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(stray), cell);
    auto put = [buffer](std::int32_t x, std::int32_t y) { pixel_mono_clear(buffer, x, y); };
    for (std::uint32_t lane = 0; lane < 16; ++lane) {
      const std::uint32_t bit = lane < 8 ? lane : lane + 8;
      if ((((live & ~inside) >> bit) & 1) != 0)
        cloud_cell(q, stray[lane] >> 5u, stray[lane] & 31u, put);
    }
  }
  const std::uint32_t near = lanes_of(_mm256_cmpgt_epi16(d, _mm256_setzero_si256()));
  // Byte writes only: a wider read of bytes just written one at a time would wait for the
  // writes to reach the cache.
  const __m256i row = _mm256_slli_epi16(sy, 5);
  const __m256i at = pixel_write(sx, row);
  // The middle row's pixel in the byte before (pixel 0) or after (pixel 7).
  const __m256i b = _mm256_and_si256(sx, c7);
  const __m256i first_pixel = _mm256_cmpeq_epi16(b, _mm256_setzero_si256());
  const __m256i spill_x = _mm256_add_epi16(sx, _mm256_or_si256(first_pixel, c1));
  const std::uint32_t spills = lanes_of(_mm256_or_si256(first_pixel, _mm256_cmpeq_epi16(b, c7)));
  out.dot_count = lanes_append(at, inside & ~near, out.dots, out.dot_count);
  out.dot_count =
      lanes_append(pixel_write(spill_x, row), inside & near & spills, out.dots, out.dot_count);
  out.cross_count = lanes_append(at, inside & near, out.crosses, out.cross_count);
}

// Appends the indices of row `row`'s cells in `word` to out[count ..], writing 8 entries past
// the new count at most; returns the new count. Sixteen cells at a time through the lanes'
// packing table, without a branch: a loop over the bits would take a mispredicted branch about
// once a row, and the rows change from one frame to the next, so no predictor learns them.
[[gnu::always_inline]] inline std::uint32_t row_cells_append(std::uint32_t word, std::uint32_t row,
                                                             std::uint16_t* out,
                                                             std::uint32_t count) {
  const __m256i cells =
      _mm256_add_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(row * 32)),
                       _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  // Bit x of the word picks lane x & 15 of half x >> 4, as lanes_append takes its picks.
  count = lanes_append(cells, (word & 0xFFu) | ((word & 0xFF00u) << 8), out, count);
  return lanes_append(_mm256_add_epi16(cells, lanes(16)),
                      ((word >> 16) & 0xFFu) | ((word >> 8) & 0xFF0000u), out, count);
}

// Rows with at least this many cells are projected whole, without gathering their indices.
constexpr std::uint32_t dense_row_cells = 16;

// A batch's cells: indices of those in sparse rows, and the dense rows by number.
struct cloud_batch_cells {
  alignas(32) std::uint16_t cells[cloud_batch + 16];
  std::uint16_t dense[cloud_batch / 32];
};

// Projects and writes the batch's `count` cells and `dense_count` dense rows.
void cloud_batch_draw(const std::uint32_t* rows, cloud_batch_cells& batch, std::uint32_t count,
                      std::uint32_t dense_count, const cloud_projection& q, std::uint8_t* buffer) {
  cloud_batch_writes out;
  out.dot_count = 0;
  out.cross_count = 0;
  const cloud_lanes k{lanes(q.ss), lanes(q.cs), lanes(q.e1),  lanes(q.e2),
                      lanes(q.e3), lanes(q.e4), lanes(q.st1), lanes(q.ct1)};
  const __m256i first_half =
      _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i second_half = _mm256_add_epi16(first_half, lanes(16));
  for (std::uint32_t j = 0; j < dense_count; ++j) {
    const std::uint32_t word = rows[batch.dense[j]];
    const __m256i base = lanes(static_cast<std::int32_t>(batch.dense[j] * 32u));
    // Bit x of the word picks lane x & 15 of half x >> 4: lanes 0..7 in bits 0..7 and
    // lanes 8..15 in bits 16..23 of each half's pick.
    const std::uint32_t low = (word & 0xFFu) | ((word & 0xFF00u) << 8);
    const std::uint32_t high = ((word >> 16) & 0xFFu) | ((word >> 8) & 0xFF0000u);
    cells_project(k, q, _mm256_add_epi16(base, first_half), low, buffer, out);
    cells_project(k, q, _mm256_add_epi16(base, second_half), high, buffer, out);
  }
  // The last group's spare lanes: defined, and never written out.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(batch.cells + count), _mm256_setzero_si256());
  for (std::uint32_t i = 0; i < count; i += 16) {
    const std::uint32_t live = 0xFFFFu >> (count - i >= 16 ? 0 : 16 - (count - i));
    cells_project(k, q, _mm256_load_si256(reinterpret_cast<const __m256i*>(batch.cells + i)),
                  (live & 255) | ((live & 0xFF00) << 8), buffer, out);
  }

  // The counts in locals: a byte written through `buffer` might otherwise be one of them.
  const std::uint32_t dot_count = out.dot_count;
  const std::uint32_t cross_count = out.cross_count;
  for (std::uint32_t i = 0; i < dot_count; ++i) {
    const std::uint32_t dot = out.dots[i];
    buffer[dot & 0x1FFFu] &= static_cast<std::uint8_t>(cloud_pixel_masks.of[dot >> 13]);
  }
  for (std::uint32_t i = 0; i < cross_count; ++i) {
    const std::uint32_t at = out.crosses[i] & 0x1FFFu;
    const std::uint32_t masks = cloud_pixel_masks.of[out.crosses[i] >> 13];
    buffer[at] &= static_cast<std::uint8_t>(masks >> 8);
    buffer[at - 32] &= static_cast<std::uint8_t>(masks);
    buffer[at + 32] &= static_cast<std::uint8_t>(masks);
  }
}

void cloud_cells_mono_avx2(const std::uint32_t* rows, std::uint32_t first, std::uint32_t end,
                           const cloud_projection& q, std::uint8_t* buffer) {
  // Which rows have a cell, 64 to a word, found eight rows a compare: most rows are empty,
  // and then only the others are visited.
  std::uint64_t marked[16] = {};
  std::uint32_t r = first;
  for (; r < end && (r & 7) != 0; ++r) marked[r >> 6] |= std::uint64_t{rows[r] != 0} << (r & 63);
  for (; r + 8 <= end; r += 8) {
    const __m256i empty = _mm256_cmpeq_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + r)), _mm256_setzero_si256());
    const auto occupied =
        static_cast<std::uint64_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(empty)) & 255);
    marked[r >> 6] |= occupied << (r & 63);
  }
  for (; r < end; ++r) marked[r >> 6] |= std::uint64_t{rows[r] != 0} << (r & 63);

  cloud_batch_cells batch;
  std::uint32_t count = 0;
  std::uint32_t dense_count = 0;
  for (std::uint32_t at = 0; at < 16; ++at) {
    for (std::uint64_t some = marked[at]; some != 0; some &= some - 1) {
      const std::uint32_t row = 64 * at + static_cast<std::uint32_t>(__builtin_ctzll(some));
      const std::uint32_t word = rows[row];
      if (static_cast<std::uint32_t>(__builtin_popcount(word)) >= dense_row_cells) {
        batch.dense[dense_count++] = static_cast<std::uint16_t>(row);
      } else {
        count = row_cells_append(word, row, batch.cells, count);
      }
      // Drawn once another row's 32 cells might not fit.
      if (count + 32 * dense_count > cloud_batch - 32) {
        cloud_batch_draw(rows, batch, count, dense_count, q, buffer);
        count = 0;
        dense_count = 0;
      }
    }
  }
  cloud_batch_draw(rows, batch, count, dense_count, q, buffer);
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
