#include "display/terrain_view.h"

#include <algorithm>
#include <cstring>

#include "core/fixed_math.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// One ray a column, front to back, fetching a cell's values only when the ray enters it.
// Kept out of line: inlined into the dispatch it compiles about 15 % slower.
[[gnu::noinline]] void terrain_draw_portable(std::uint8_t* terrain, const terrain_picture& p,
                                             std::int32_t first_column, std::int32_t end_column) {
  const std::uint8_t* topography = p.topography;
  const std::uint8_t* map = p.map;
  const std::int32_t sa = p.sa;
  const std::int32_t sb = p.sb;
  const std::int32_t bx = p.bx;
  const std::int32_t by = p.by;
  const std::int32_t h0 = p.h0;
  const std::int32_t step_a = 2 * sb;
  const std::int32_t step_b = 2 * sa;

  for (std::int32_t x = first_column; x < end_column; ++x) {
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

// What every step of the lock-step march rests on. A step k of column x fills, from the bottom,
// the rows the column has not filled yet up to count F = h + k - (h0 + 104) (one fewer in
// column 0, whose fill stops one row lower; at most 256): the fill offset of the ray loop
// above, counted in rows from the bottom. So a column's picture is the running maximum of
// h + k along its ray, and a step whose count does not pass the column's F draws nothing.
// The 16 columns of a group are 1/8 cell apart: at one step they lie within two cells of
// each other along each axis, so the heights of all their cells' corners come from one 4 x 4
// block of the map.
constexpr std::int32_t group_columns = terrain_group_columns;
constexpr std::int32_t column_run = 8;                       // rows one store fills at once
constexpr std::int32_t column_bytes = 256 + 2 * column_run;  // room for a run past the top

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
#define VELDMOOR_TERRAIN_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Four bytes of a map row from column x eastward, wrapping.
[[gnu::always_inline]] inline int row_word(const std::uint8_t* row, std::uint32_t x) {
  std::uint32_t word;
  if (x <= 252) {
    std::memcpy(&word, row + x, 4);
  } else {
    word = row[x] | (std::uint32_t{row[(x + 1) & 255]} << 8) |
           (std::uint32_t{row[(x + 2) & 255]} << 16) | (std::uint32_t{row[(x + 3) & 255]} << 24);
  }
  return static_cast<int>(word);
}

// The 4 x 4 cells from (x, y) eastward and southward, row by row, the map wrapping. Built in
// registers: a vector load of bytes just stored would wait for the stores.
[[gnu::always_inline]] inline __m128i block_load(const std::uint8_t* bytes, std::uint32_t x,
                                                 std::uint32_t y) {
  __m128i block = _mm_cvtsi32_si128(row_word(bytes + 256 * y, x));
  block = _mm_insert_epi32(block, row_word(bytes + 256 * ((y + 1) & 255), x), 1);
  block = _mm_insert_epi32(block, row_word(bytes + 256 * ((y + 2) & 255), x), 2);
  return _mm_insert_epi32(block, row_word(bytes + 256 * ((y + 3) & 255), x), 3);
}

// Columns [0, 16) of a group, bottom row first, into the terrain rows at column x0.
[[gnu::always_inline]] inline void group_transpose(std::uint8_t* terrain, std::int32_t x0,
                                                   const std::uint8_t (*columns)[column_bytes]) {
  for (std::int32_t p = 0; p < 256; p += 16) {
    __m128i a[16];
    for (std::int32_t l = 0; l < 16; ++l)
      a[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns[l] + p));
    // Four perfect shuffles turn 16 x 16 bytes over.
    for (std::int32_t round = 0; round < 4; ++round) {
      __m128i b[16];
      for (std::int32_t i = 0; i < 8; ++i) {
        b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
        b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
      }
      for (std::int32_t i = 0; i < 16; ++i) a[i] = b[i];
    }
    for (std::int32_t i = 0; i < 16; ++i)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(terrain + 256 * (255 - (p + i)) + x0), a[i]);
  }
}

// Byte shuffles that repeat the colours of lanes 2n and 2n + 1 eight times each.
alignas(16) constexpr std::uint8_t lane_pair_splat[group_columns / 2][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3},
    {4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5},
    {6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
    {8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9},
    {10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11},
    {12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13},
    {14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15},
};

// Lanes at or above 253: the marks.
[[gnu::always_inline]] inline __m256i marks_of(__m256i values) {
  return _mm256_cmpgt_epi16(values, _mm256_set1_epi16(252));
}

// The highest height of every square of 8 x 8 cells, 32 x 32 squares row by row.
void squares_highest(std::uint8_t* squares, const std::uint8_t* topography) {
  const __m256i pick =
      _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 8, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (std::int32_t square_row = 0; square_row < 32; ++square_row) {
    for (std::int32_t n = 0; n < 8; ++n) {
      // The highest of 8 rows, then of each run of 8 bytes: byte 0 of each 8 bytes.
      __m256i m = _mm256_setzero_si256();
      for (std::int32_t r = 0; r < 8; ++r)
        m = _mm256_max_epu8(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                   topography + 256 * (8 * square_row + r) + 32 * n)));
      m = _mm256_max_epu8(m, _mm256_srli_epi64(m, 32));
      m = _mm256_max_epu8(m, _mm256_srli_epi64(m, 16));
      m = _mm256_max_epu8(m, _mm256_srli_epi64(m, 8));
      const __m256i two = _mm256_shuffle_epi8(m, pick);
      const auto low = static_cast<std::uint32_t>(_mm256_extract_epi16(two, 0));
      const auto high = static_cast<std::uint32_t>(_mm256_extract_epi16(two, 8));
      const std::uint32_t four = low | (high << 16);
      std::memcpy(squares + 32 * square_row + 4 * n, &four, 4);
    }
  }
}

constexpr std::int32_t stretch_steps = 8;

// The highest square under lanes 0 .. 15 of a group over its next stretch of steps: lane 0 at
// (ua, ub), the lanes (sa, -sb) apart, a step (-step_a, -step_b); the cells and their east and
// south neighbours.
std::int32_t stretch_highest(const std::uint8_t* squares, std::int32_t bx, std::int32_t by,
                             std::int32_t ua, std::int32_t ub, std::int32_t step_a,
                             std::int32_t step_b, std::int32_t sa, std::int32_t sb) {
  const std::int32_t ua_end = ua - (stretch_steps - 1) * step_a;
  const std::int32_t ub_end = ub - (stretch_steps - 1) * step_b;
  const std::int32_t a[4] = {ua, ua + 15 * sa, ua_end, ua_end + 15 * sa};
  const std::int32_t b[4] = {ub, ub - 15 * sb, ub_end, ub_end - 15 * sb};
  std::int32_t x_low = a[0] >> 11, x_high = x_low, y_low = b[0] >> 11, y_high = y_low;
  for (std::int32_t n = 1; n < 4; ++n) {
    x_low = std::min(x_low, a[n] >> 11);
    x_high = std::max(x_high, a[n] >> 11);
    y_low = std::min(y_low, b[n] >> 11);
    y_high = std::max(y_high, b[n] >> 11);
  }
  // Squares of the cells from the lowest to one past the highest, the map wrapping.
  std::int32_t top = 0;
  for (std::int32_t y = (by + y_low) >> 3; y <= (by + y_high + 1) >> 3; ++y) {
    for (std::int32_t x = (bx + x_low) >> 3; x <= (bx + x_high + 1) >> 3; ++x) {
      const std::uint32_t square =
          (static_cast<std::uint32_t>(x) & 31) + 32 * (static_cast<std::uint32_t>(y) & 31);
      top = std::max<std::int32_t>(top, squares[square]);
    }
  }
  return top;
}

void terrain_draw_avx2(std::uint8_t* terrain, const terrain_picture& p, std::int32_t first_column,
                       std::int32_t end_column) {
  const std::uint8_t* topography = p.topography;
  const std::uint8_t* map = p.map;
  const std::uint8_t* squares = p.squares;
  const std::uint8_t* marked = p.marked;
  const std::int32_t sa = p.sa;
  const std::int32_t sb = p.sb;
  const std::int32_t bx = p.bx;
  const std::int32_t by = p.by;
  const std::int32_t h0 = p.h0;
  const std::int32_t first_step = p.first_step;
  const std::int32_t step_a = 2 * sb;
  const std::int32_t step_b = 2 * sa;

  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // Along a step the lanes lie sa apart in ua and -sb apart in ub.
  const __m256i side_a = _mm256_mullo_epi16(lane, _mm256_set1_epi16(static_cast<short>(sa)));
  const __m256i side_b = _mm256_mullo_epi16(lane, _mm256_set1_epi16(static_cast<short>(-sb)));
  // The block starts at the lane with the lowest cell: lane 0 when the lanes grow along the
  // axis, else two cells before lane 0's.
  const std::int32_t low_a = sa >= 0 ? 0 : -2;
  const std::int32_t low_b = -sb >= 0 ? 0 : -2;
  const __m256i seven = _mm256_set1_epi16(7);
  const __m256i thirty_one = _mm256_set1_epi16(31);
  const __m256i lane_step_a = _mm256_set1_epi16(static_cast<short>(step_a));
  const __m256i lane_step_b = _mm256_set1_epi16(static_cast<short>(step_b));
  const __m256i eight = _mm256_set1_epi16(8);
  const __m256i full = _mm256_set1_epi16(256);
  const __m256i run = _mm256_set1_epi16(column_run);
  const __m256i pair_low = _mm256_set1_epi16(0x0100);
  const __m256i one_byte = _mm256_set1_epi16(static_cast<short>(0x8000));

  alignas(32) std::uint8_t columns[group_columns][column_bytes];
  alignas(32) std::uint16_t filled[group_columns];

  for (std::int32_t x0 = first_column; x0 < end_column; x0 += group_columns) {
    const std::int32_t c0 = x0 - 128;
    // The count a lane's step must pass; column 0 stops one row lower.
    __m256i base = _mm256_set1_epi16(static_cast<short>(h0 + 104));
    if (x0 == 0)
      base =
          _mm256_add_epi16(base, _mm256_setr_epi16(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    // The group's first step that could show, by the highest square under each stretch of
    // steps before it.
    std::int32_t step = first_step;
    for (;;) {
      const std::int32_t top =
          stretch_highest(squares, bx, by, c0 * sa + 464 * sb - step * step_a,
                          -c0 * sb + 464 * sa - step * step_b, step_a, step_b, sa, sb);
      if (top + step + stretch_steps - 1 > h0 + 104) break;
      step += stretch_steps;
    }
    std::int32_t ua = c0 * sa + 464 * sb - step * step_a;
    std::int32_t ub = -c0 * sb + 464 * sa - step * step_b;
    __m256i count = _mm256_setzero_si256();
    _mm256_store_si256(reinterpret_cast<__m256i*>(filled), count);
    __m256i k = _mm256_set1_epi16(static_cast<short>(step));
    __m256i pa = _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(ua & 0xFFFF)), side_a);
    __m256i pb = _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(ub & 0xFFFF)), side_b);
    for (;;) {
      // The lanes' positions modulo 65536 hold their eighths (bits 8..10) and their cells
      // modulo 32 (bits 11..15); the lanes lie within two cells of lane 0 along each axis.
      const std::int32_t qa = ua >> 8;
      const std::int32_t qb = ub >> 8;
      const __m256i fx = _mm256_and_si256(_mm256_srli_epi16(pa, 8), seven);
      const __m256i fy = _mm256_and_si256(_mm256_srli_epi16(pb, 8), seven);
      const __m256i lx = _mm256_and_si256(
          _mm256_sub_epi16(_mm256_srli_epi16(pa, 11),
                           _mm256_set1_epi16(static_cast<short>((qa >> 3) + low_a))),
          thirty_one);
      const __m256i ly = _mm256_and_si256(
          _mm256_sub_epi16(_mm256_srli_epi16(pb, 11),
                           _mm256_set1_epi16(static_cast<short>((qb >> 3) + low_b))),
          thirty_one);
      const auto ox = static_cast<std::uint32_t>(bx + (qa >> 3) + low_a) & 255;
      const auto oy = static_cast<std::uint32_t>(by + (qb >> 3) + low_b) & 255;
      // Each lane's cell in the block, and the byte pairs of its two rows of corners.
      const __m256i at = _mm256_add_epi16(lx, _mm256_slli_epi16(ly, 2));
      const __m256i upper =
          _mm256_add_epi16(_mm256_mullo_epi16(at, _mm256_set1_epi16(0x0101)), pair_low);
      const __m256i lower = _mm256_add_epi16(upper, _mm256_set1_epi16(0x0404));
      const __m256i heights = _mm256_broadcastsi128_si256(block_load(topography, ox, oy));
      // Bilinear in eighths: (z00 (8 - fx) + z10 fx) (8 - fy) + (z01 (8 - fx) + z11 fx) fy is
      // 64 z00 plus the gradient terms, so its sixth shift is the height of the ray loop.
      const __m256i weights =
          _mm256_add_epi16(_mm256_mullo_epi16(fx, _mm256_set1_epi16(0xFF)), eight);
      const __m256i near = _mm256_maddubs_epi16(_mm256_shuffle_epi8(heights, upper), weights);
      const __m256i far = _mm256_maddubs_epi16(_mm256_shuffle_epi8(heights, lower), weights);
      const __m256i h =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(near, _mm256_sub_epi16(eight, fy)),
                                             _mm256_mullo_epi16(far, fy)),
                            6);
      __m256i colour = h;
      // The map is only read where a mark may be: most of it is another thread's, just drawn.
      const __m128i marks =
          marked[(ox >> 3) + 32 * (oy >> 3)] != 0 ? block_load(map, ox, oy) : _mm_setzero_si128();
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(
              _mm_max_epu8(marks, _mm_set1_epi8(static_cast<char>(253))), marks)) != 0) {
        const __m256i m = _mm256_broadcastsi128_si256(marks);
        const __m256i single = _mm256_or_si256(at, one_byte);
        const __m256i m00 = _mm256_shuffle_epi8(m, single);
        const __m256i m10 = _mm256_shuffle_epi8(m, _mm256_add_epi16(single, _mm256_set1_epi16(1)));
        const __m256i m01 = _mm256_shuffle_epi8(m, _mm256_add_epi16(single, _mm256_set1_epi16(4)));
        const __m256i m11 = _mm256_shuffle_epi8(m, _mm256_add_epi16(single, _mm256_set1_epi16(5)));
        // The last marked corner of the three wins over an unmarked cell.
        const __m256i open = _mm256_andnot_si256(marks_of(m00), _mm256_set1_epi16(-1));
        __m256i mark = m00;
        mark = _mm256_blendv_epi8(mark, m10, _mm256_and_si256(open, marks_of(m10)));
        mark = _mm256_blendv_epi8(mark, m01, _mm256_and_si256(open, marks_of(m01)));
        mark = _mm256_blendv_epi8(mark, m11, _mm256_and_si256(open, marks_of(m11)));
        colour = _mm256_blendv_epi8(h, mark, marks_of(mark));
      }
      const __m256i reach = _mm256_min_epi16(_mm256_sub_epi16(_mm256_add_epi16(h, k), base), full);
      const __m256i next = _mm256_max_epi16(count, reach);
      // Where any lane fills, every lane writes a run of its colour from its count: rows a
      // later step fills are written again then, and a lane that fills nothing only writes
      // rows still to come.
      const __m256i grown = _mm256_sub_epi16(next, count);
      if (!_mm256_testz_si256(grown, grown)) {
        const __m128i bytes = _mm256_castsi256_si128(
            _mm256_permute4x64_epi64(_mm256_packus_epi16(colour, colour), 0x08));
#pragma GCC unroll 8
        for (std::int32_t pair = 0; pair < group_columns / 2; ++pair) {
          const __m128i two = _mm_shuffle_epi8(
              bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(lane_pair_splat[pair])));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(columns[2 * pair] + filled[2 * pair]), two);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(columns[2 * pair + 1] + filled[2 * pair + 1]),
                           _mm_unpackhi_epi64(two, two));
        }
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi16(grown, run)) != 0) {
          alignas(32) std::uint16_t ends[group_columns];
          alignas(16) std::uint8_t colours[group_columns];
          _mm256_store_si256(reinterpret_cast<__m256i*>(ends), next);
          _mm_store_si128(reinterpret_cast<__m128i*>(colours), bytes);
          for (std::int32_t l = 0; l < group_columns; ++l) {
            const std::uint64_t splat = colours[l] * 0x0101010101010101ull;
            for (std::int32_t p = filled[l] + column_run; p < ends[l]; p += column_run)
              std::memcpy(columns[l] + p, &splat, column_run);
          }
        }
      }
      count = next;
      // The counts go to memory at the end of a step and come back as one load a lane in the
      // next: cheaper than extracting sixteen words from a register.
      _mm_store_si128(reinterpret_cast<__m128i*>(filled), _mm256_castsi256_si128(count));
      _mm_store_si128(reinterpret_cast<__m128i*>(filled + 8), _mm256_extracti128_si256(count, 1));
      asm volatile("" ::: "memory");
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(count, full)) == -1) break;
      k = _mm256_add_epi16(k, _mm256_set1_epi16(1));
      pa = _mm256_sub_epi16(pa, lane_step_a);
      pb = _mm256_sub_epi16(pb, lane_step_b);
      ua -= step_a;
      ub -= step_b;
    }
    group_transpose(terrain, x0, columns);
  }
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool terrain_kernel_runs(terrain_kernel kind) {
  switch (kind) {
    case terrain_kernel::portable:
      return true;
    case terrain_kernel::avx2:
#if defined(VELDMOOR_TERRAIN_AVX2)
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

void terrain_picture_begin(terrain_picture& picture, terrain_kernel kind,
                           const std::uint8_t* topography, const std::uint8_t* map,
                           std::uint8_t facing, std::int32_t bx, std::int32_t by) {
  picture.kind = terrain_kernel_runs(kind) ? kind : terrain_kernel::portable;
  picture.topography = topography;
  picture.map = map;
  picture.sa = sine_table[(facing + 128) & 255] / 105;
  picture.sb = sine_table[(facing + 192) & 255] / 105;
  picture.bx = bx & 255;
  picture.by = by & 255;
  picture.h0 = std::max<std::int32_t>(topography[cell_offset(bx, by)], 128);
  picture.first_step = 0;
#if defined(VELDMOOR_TERRAIN_AVX2)
  if (picture.kind == terrain_kernel::avx2) {
    // No step before the first where the highest cell of the map could show draws anything.
    squares_highest(picture.squares, topography);
    std::int32_t highest = 0;
    for (std::uint8_t square : picture.squares) highest = std::max<std::int32_t>(highest, square);
    picture.first_step = std::max(picture.h0 + 105 - highest, 0);
    // A 4 x 4 block of cells from one of a square's cells reaches at most into the squares
    // east, south and south-east of it.
    std::uint8_t map_squares[32 * 32];
    squares_highest(map_squares, map);
    for (std::uint32_t y = 0; y < 32; ++y) {
      for (std::uint32_t x = 0; x < 32; ++x) {
        const std::uint32_t east = (x + 1) & 31;
        const std::uint32_t south = 32 * ((y + 1) & 31);
        const std::uint8_t top =
            std::max({map_squares[x + 32 * y], map_squares[east + 32 * y], map_squares[x + south],
                      map_squares[east + south]});
        picture.marked[x + 32 * y] = top >= 253 ? 1 : 0;
      }
    }
  }
#endif
}

void terrain_picture_draw(const terrain_picture& picture, std::uint8_t* terrain,
                          std::int32_t first_group, std::int32_t groups) {
  // Wide sums: a count near the int range must not overflow past the last group.
  const std::int64_t end_group = std::int64_t{first_group} + groups;
  const std::int32_t first_column =
      std::clamp(first_group, 0, terrain_groups) * terrain_group_columns;
  const std::int32_t end_column =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(end_group, 0, terrain_groups)) *
      terrain_group_columns;
  if (first_column >= end_column) return;
#if defined(VELDMOOR_TERRAIN_AVX2)
  if (picture.kind == terrain_kernel::avx2) {
    terrain_draw_avx2(terrain, picture, first_column, end_column);
    return;
  }
#endif
  terrain_draw_portable(terrain, picture, first_column, end_column);
}

void terrain_draw_with(terrain_kernel kind, std::uint8_t* terrain, const std::uint8_t* topography,
                       const std::uint8_t* map, std::uint8_t facing, std::int32_t bx,
                       std::int32_t by) {
  terrain_picture picture;
  terrain_picture_begin(picture, kind, topography, map, facing, bx, by);
  terrain_picture_draw(picture, terrain, 0, terrain_groups);
}

void terrain_draw(std::uint8_t* terrain, const std::uint8_t* topography, const std::uint8_t* map,
                  std::uint8_t facing, std::int32_t bx, std::int32_t by) {
  terrain_draw_with(terrain_kernel::avx2, terrain, topography, map, facing, bx, by);
}
