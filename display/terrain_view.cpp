#include "display/terrain_view.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

#include "core/fixed_math.h"
#include "core/processor.h"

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

// The map's value at byte o, as far as marks go: the map's own, or else the mark kept apart
// over the topography.
// Waits for the marks' inks, when they are still coming: briefly, as the thread that inks them
// is already at it, but letting it run on a machine with more threads than cores.
void marks_inked_wait(const std::atomic<bool>* inked) {
  if (inked == nullptr) return;
  for (std::uint32_t k = 1; !inked->load(std::memory_order_acquire); ++k) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (k % 64 == 0) std::this_thread::yield();
  }
}

inline std::int32_t map_value(const terrain_picture& p, std::uint32_t o) {
  if (p.map != nullptr) return p.map[o];
  const std::uint8_t mark = map_mark_at(*p.apart.marks, static_cast<std::int32_t>(o & 255),
                                        static_cast<std::int32_t>(o >> 8));
  return mark != 0 ? mark : p.topography[o];
}

inline void cell_fetch(terrain_cell& cell, const terrain_picture& p, std::int32_t cx,
                       std::int32_t cy) {
  const std::uint8_t* topography = p.topography;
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
  std::int32_t k = map_value(p, o00);
  if (k < 253) {
    const std::int32_t k10 = map_value(p, o10);
    const std::int32_t k01 = map_value(p, o01);
    const std::int32_t k11 = map_value(p, o11);
    if (k10 >= 253) k = k10;
    if (k01 >= 253) k = k01;
    if (k11 >= 253) k = k11;
  }
  cell.colour = k >= 253 ? k : 0;
}

// One ray a column, front to back, fetching a cell's values only when the ray enters it.
// Kept out of line: inlined into the dispatch it compiles about 15 % slower.
[[gnu::noinline]] void terrain_draw_portable(std::uint8_t* terrain, const terrain_picture& p,
                                             std::int32_t first_column, std::int32_t end_column) {
  if (p.map == nullptr) marks_inked_wait(p.apart.inked);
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
    cell_fetch(cell, p, (bx + (ua >> 11)) & 255, (by + (ub >> 11)) & 255);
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
      if (cx != cell.x || cy != cell.y) cell_fetch(cell, p, cx, cy);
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
  if (x <= 252 && y <= 252) {
    // Away from the wrap edges the four rows lie at one address and fixed distances.
    const std::uint8_t* at = bytes + 256 * y + x;
    __m128i block = _mm_loadu_si32(at);
    block = _mm_insert_epi32(block, row_word(at + 256, 0), 1);
    block = _mm_insert_epi32(block, row_word(at + 512, 0), 2);
    return _mm_insert_epi32(block, row_word(at + 768, 0), 3);
  }
  __m128i block = _mm_cvtsi32_si128(row_word(bytes + 256 * y, x));
  block = _mm_insert_epi32(block, row_word(bytes + 256 * ((y + 1) & 255), x), 1);
  block = _mm_insert_epi32(block, row_word(bytes + 256 * ((y + 2) & 255), x), 2);
  return _mm_insert_epi32(block, row_word(bytes + 256 * ((y + 3) & 255), x), 3);
}

// Columns [0, 16) of a group, bottom row first, into the terrain rows at column x0: 32 rows
// at a time, the two halves of each register turning over 16 rows each.
[[gnu::always_inline]] inline void group_transpose(std::uint8_t* terrain, std::int32_t x0,
                                                   const std::uint8_t (*columns)[column_bytes]) {
  for (std::int32_t p = 0; p < 256; p += 32) {
    __m256i a[16];
#pragma GCC unroll 16
    for (std::int32_t l = 0; l < 16; ++l) {
      a[l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns[l] + p));
    }
    // Four perfect shuffles turn 16 x 16 bytes over.
#pragma GCC unroll 4
    for (std::int32_t round = 0; round < 4; ++round) {
      __m256i b[16];
#pragma GCC unroll 8
      for (std::int32_t i = 0; i < 8; ++i) {
        b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
        b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
      }
#pragma GCC unroll 16
      for (std::int32_t i = 0; i < 16; ++i) a[i] = b[i];
    }
#pragma GCC unroll 16
    for (std::int32_t i = 0; i < 16; ++i) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(terrain + 256 * (255 - (p + i)) + x0),
                       _mm256_castsi256_si128(a[i]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(terrain + 256 * (255 - (p + 16 + i)) + x0),
                       _mm256_extracti128_si256(a[i], 1));
    }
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

// The high 8 bytes of `bytes` at `at`, of any alignment (one movhpd).
[[gnu::always_inline]] inline void store_high(std::uint8_t* at, __m128i bytes) {
  using unaligned_double [[gnu::aligned(1), gnu::may_alias]] = double;
  *reinterpret_cast<unaligned_double*>(at) = _mm_castsi128_pd(bytes)[1];
}

// Rows 0 .. 7 of a run, for each of two lanes.
alignas(16) constexpr std::int8_t run_rows[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

// Where the second colour of lanes 2n and 2n + 1 (modulo 8) lies in a table of eight lanes'
// colour pairs.
alignas(16) constexpr std::uint8_t pair_second_colour[4][16] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3},
    {5, 5, 5, 5, 5, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7, 7},
    {9, 9, 9, 9, 9, 9, 9, 9, 11, 11, 11, 11, 11, 11, 11, 11},
    {13, 13, 13, 13, 13, 13, 13, 13, 15, 15, 15, 15, 15, 15, 15, 15},
};

// Lanes at or above 253: the marks.
[[gnu::always_inline]] inline __m256i marks_of(__m256i values) {
  return _mm256_cmpgt_epi16(values, _mm256_set1_epi16(252));
}

// Bit x of row y set where the square of 4 x 4 cells (x, y), or the square east, south or
// south-east of it, holds one of `own`'s: all a 4 x 4 block of cells from one of the square's
// cells can reach.
void squares_spread(std::uint64_t* rows, const std::uint64_t* own) {
  for (std::int32_t y = 0; y < 64; ++y) {
    const std::uint64_t both = own[y] | own[(y + 1) & 63];
    rows[y] = both | std::rotr(both, 1);
  }
}

// The same for the marks of `map`.
void squares_marked(std::uint64_t* rows, const std::uint8_t* map) {
  const __m256i two = _mm256_set1_epi8(2);
  const __m256i top = _mm256_set1_epi8(-1);
  std::uint64_t own[64];
  for (std::int32_t square_row = 0; square_row < 64; ++square_row) {
    const std::uint8_t* cells = map + 256 * 4 * square_row;
    std::uint64_t bits = 0;
    for (std::int32_t n = 0; n < 8; ++n) {
      // The highest of 4 rows; 253 and more saturate to 255 when 2 is added.
      __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 32 * n));
      for (std::int32_t r = 1; r < 4; ++r)
        m = _mm256_max_epu8(
            m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 256 * r + 32 * n)));
      const __m256i at = _mm256_cmpeq_epi8(_mm256_adds_epu8(m, two), top);
      // One bit a run of 4 bytes, a square.
      const auto none = static_cast<std::uint64_t>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(at, _mm256_setzero_si256()))));
      bits |= (~none & 255u) << (8 * n);
    }
    own[square_row] = bits;
  }
  squares_spread(rows, own);
}

// Sixteen bytes of a map row from column x eastward, wrapping.
[[gnu::always_inline]] inline __m128i row_bytes(const std::uint8_t* row, std::uint32_t x) {
  if (x <= 240) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
  std::uint8_t joined[16];
  std::memcpy(joined, row + x, 256 - x);
  std::memcpy(joined + (256 - x), row, x - 240);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(joined));
}

// 0xFF in the first n bytes of the 16 from byte 16 - n.
alignas(32) constexpr std::uint8_t first_bytes[32] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0};

// The highest height of the cells from (x, y), width w and height h (each 1..256), eastward
// and southward, the map wrapping.
std::int32_t rectangle_highest(const std::uint8_t* topography, std::uint32_t x, std::uint32_t y,
                               std::uint32_t w, std::uint32_t h) {
  __m128i m = _mm_setzero_si128();
  for (std::uint32_t r = 0; r < h; ++r) {
    const std::uint8_t* row = topography + 256 * ((y + r) & 255);
    for (std::uint32_t done = 0; done < w; done += 16) {
      const std::uint32_t n = std::min<std::uint32_t>(w - done, 16);
      const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes + 16 - n));
      m = _mm_max_epu8(m, _mm_and_si128(row_bytes(row, (x + done) & 255), keep));
    }
  }
  m = _mm_max_epu8(m, _mm_srli_si128(m, 8));
  m = _mm_max_epu8(m, _mm_srli_si128(m, 4));
  m = _mm_max_epu8(m, _mm_srli_si128(m, 2));
  m = _mm_max_epu8(m, _mm_srli_si128(m, 1));
  return _mm_cvtsi128_si32(m) & 255;
}

// Steps a group looks ahead at once for where it starts to show: a long stretch first, then
// the short ones inside it.
constexpr std::int32_t stretch_steps = 8;
constexpr std::int32_t long_stretch_steps = 4 * stretch_steps;

// The highest height under lanes 0 .. 15 of a group over steps [step, step + steps): lane 0
// at (ua, ub) at step 0, the lanes (sa, -sb) apart, a step (-step_a, -step_b); the cells and
// their east and south neighbours.
std::int32_t stretch_highest(const terrain_picture& p, std::int32_t ua, std::int32_t ub,
                             std::int32_t step, std::int32_t steps) {
  const std::int32_t step_a = 2 * p.sb;
  const std::int32_t step_b = 2 * p.sa;
  const std::int32_t ua_first = ua - step * step_a;
  const std::int32_t ub_first = ub - step * step_b;
  const std::int32_t ua_last = ua_first - (steps - 1) * step_a;
  const std::int32_t ub_last = ub_first - (steps - 1) * step_b;
  const std::int32_t a[4] = {ua_first, ua_first + 15 * p.sa, ua_last, ua_last + 15 * p.sa};
  const std::int32_t b[4] = {ub_first, ub_first - 15 * p.sb, ub_last, ub_last - 15 * p.sb};
  std::int32_t x_low = a[0] >> 11, x_high = x_low, y_low = b[0] >> 11, y_high = y_low;
  for (std::int32_t n = 1; n < 4; ++n) {
    x_low = std::min(x_low, a[n] >> 11);
    x_high = std::max(x_high, a[n] >> 11);
    y_low = std::min(y_low, b[n] >> 11);
    y_high = std::max(y_high, b[n] >> 11);
  }
  return rectangle_highest(p.topography, static_cast<std::uint32_t>(p.bx + x_low) & 255,
                           static_cast<std::uint32_t>(p.by + y_low) & 255,
                           static_cast<std::uint32_t>(x_high - x_low + 2),
                           static_cast<std::uint32_t>(y_high - y_low + 2));
}

// What a group's march keeps for the whole of it. Lane 0's position (ua, ub) is kept as
// ca = ua + 2048 (bx + low_a) and cb = ub + 2048 (by + low_b): the cell of the block's first
// corner is then ca / 2048, and lane l lies (side_a, side_b) from its low eleven bits.
struct group_march {
  const std::uint8_t* topography;
  const std::uint8_t* map;  // none: the marks apart over the topography
  terrain_marks apart;
  const std::uint64_t* marked;
  __m256i side_a;  // l sa - 2048 low_a
  __m256i side_b;  // -l sb - 2048 low_b
};

// The cells of square (x, y) of the marks, both 0..63, row by row; `none` where it holds none.
[[gnu::always_inline]] inline const std::uint8_t* square_cells(const map_marks& marks,
                                                               std::uint32_t x, std::uint32_t y,
                                                               const std::uint8_t* none) {
  return map_square_marked(marks, x, y) ? marks.patch[map_square_patch(marks, x, y)] : none;
}

// The map's 4 x 4 cells from (x, y) as the marks kept apart give them: the topography's
// `heights` there, with the marks of the squares the block touches over it.
__m128i marks_block_load(const group_march& g, __m128i heights, std::uint32_t x, std::uint32_t y) {
  const map_marks& marks = *g.apart.marks;
  const std::uint32_t west = x >> 2;
  const std::uint32_t north = y >> 2;
  const std::uint32_t east = ((x + 3) & 255) >> 2;   // west when the block lies in one column
  const std::uint32_t south = ((y + 3) & 255) >> 2;  // north likewise
  const std::uint64_t columns = (std::uint64_t{1} << west) | (std::uint64_t{1} << east);
  if (((marks.squares[north] | marks.squares[south]) & columns) == 0) return heights;
  marks_inked_wait(g.apart.inked);
  // Each square's place looked up once: a lookup counts the marked squares before it in its
  // row. A block within one column or row of squares takes nothing from the next: the east
  // square's bytes are shifted out, and no row reaches the south square.
  alignas(16) static constexpr std::uint8_t none[16] = {};
  const std::uint8_t* cells[2][2];
  cells[0][0] = square_cells(marks, west, north, none);
  cells[0][1] = east != west ? square_cells(marks, east, north, none) : none;
  cells[1][0] = south != north ? square_cells(marks, west, south, none) : none;
  cells[1][1] = east != west && south != north ? square_cells(marks, east, south, none) : none;
  // Each row of the block from the rows of the two squares it straddles, side by side.
  const auto row = [&](std::uint32_t r) {
    const std::uint32_t at = (y & 3) + r;
    const std::uint8_t* const* pair = cells[at < 4 ? 0 : 1];
    std::uint32_t row_west, row_east;
    std::memcpy(&row_west, pair[0] + 4 * (at & 3), 4);
    std::memcpy(&row_east, pair[1] + 4 * (at & 3), 4);
    const std::uint64_t both = row_west | (std::uint64_t{row_east} << 32);
    return static_cast<int>(both >> (8 * (x & 3)));
  };
  // Built in the register: a vector load of the rows just stored would wait for the stores.
  __m128i over = _mm_cvtsi32_si128(row(0));
  over = _mm_insert_epi32(over, row(1), 1);
  over = _mm_insert_epi32(over, row(2), 2);
  over = _mm_insert_epi32(over, row(3), 3);
  return _mm_blendv_epi8(over, heights, _mm_cmpeq_epi8(over, _mm_setzero_si128()));
}

// The colours of lanes whose cells `at` in the block from (ox, oy) hold or touch a mark, the
// heights `h` elsewhere; `heights` is the topography's block there. Out of line: it is seldom
// needed and would crowd the registers of the march.
[[gnu::noinline]] __m256i lanes_mark(const group_march& g, std::uint32_t ox, std::uint32_t oy,
                                     __m128i heights, __m256i at, __m256i h) {
  const __m128i marks =
      g.map != nullptr ? block_load(g.map, ox, oy) : marks_block_load(g, heights, ox, oy);
  if (_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_max_epu8(marks, _mm_set1_epi8(static_cast<char>(253))), marks)) == 0)
    return h;
  const __m256i m = _mm256_broadcastsi128_si256(marks);
  const __m256i single = _mm256_or_si256(at, _mm256_set1_epi16(static_cast<short>(0x8000)));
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
  return _mm256_blendv_epi8(h, mark, marks_of(mark));
}


// The 16 lanes' heights at one step, and their colours: the height or the mark of the cell.
[[gnu::always_inline]] inline void lanes_sample(const group_march& g, std::int32_t ca,
                                                std::int32_t cb, __m256i& h, __m256i& colour) {
  const auto ox = static_cast<std::uint32_t>(ca >> 11) & 255;
  const auto oy = static_cast<std::uint32_t>(cb >> 11) & 255;
  // Each lane's place in the block: its cell in bits 11 and 12, its eighths in bits 8..10.
  const __m256i ra = _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(ca & 2047)), g.side_a);
  const __m256i rb = _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(cb & 2047)), g.side_b);
  const __m256i seven = _mm256_set1_epi16(7);
  const __m256i fx = _mm256_and_si256(_mm256_srli_epi16(ra, 8), seven);
  const __m256i fy = _mm256_and_si256(_mm256_srli_epi16(rb, 8), seven);
  // The byte pairs of each lane's two rows of corners.
  const __m256i at =
      _mm256_add_epi16(_mm256_srli_epi16(ra, 11), _mm256_slli_epi16(_mm256_srli_epi16(rb, 11), 2));
  const __m256i upper = _mm256_add_epi16(_mm256_mullo_epi16(at, _mm256_set1_epi16(0x0101)),
                                         _mm256_set1_epi16(0x0100));
  const __m256i lower = _mm256_add_epi16(upper, _mm256_set1_epi16(0x0404));
  const __m128i block = block_load(g.topography, ox, oy);
  const __m256i heights = _mm256_broadcastsi128_si256(block);
  // Bilinear in eighths: (z00 (8 - fx) + z10 fx) (8 - fy) + (z01 (8 - fx) + z11 fx) fy is
  // 64 z00 plus the gradient terms, so its sixth shift is the height of the ray loop.
  const __m256i weights =
      _mm256_add_epi16(_mm256_mullo_epi16(fx, _mm256_set1_epi16(0xFF)), _mm256_set1_epi16(8));
  const __m256i near = _mm256_maddubs_epi16(_mm256_shuffle_epi8(heights, upper), weights);
  const __m256i far = _mm256_maddubs_epi16(_mm256_shuffle_epi8(heights, lower), weights);
  h = _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(near, 3),
                                         _mm256_mullo_epi16(_mm256_sub_epi16(far, near), fy)),
                        6);
  colour = h;
  // The map is only read where a mark may be: most of it is another thread's, just drawn. With
  // the marks apart, `marked` covers only the beings', and heights of marks are seen here.
  if (((g.marked[oy >> 2] >> (ox >> 2)) & 1) != 0 ||
      (g.map == nullptr &&
       _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8(static_cast<char>(253))),
                                        block)) != 0))
    colour = lanes_mark(g, ox, oy, block, at, h);
}

// The 16 columns from x0, marched in lock-step into `columns` and turned into the rows of
// `terrain`.
void group_draw_avx2(std::uint8_t* terrain, const terrain_picture& p, std::int32_t x0) {
  const std::int32_t sa = p.sa;
  const std::int32_t sb = p.sb;
  const std::int32_t h0 = p.h0;
  const std::int32_t step_a = 2 * sb;
  const std::int32_t step_b = 2 * sa;
  const std::int32_t c0 = x0 - 128;
  // The first stretch of steps where the highest cells under the group could show: before
  // it no lane's count passes 0.
  std::int32_t step = 0;
  const std::int32_t ua_start = c0 * sa + 464 * sb;
  const std::int32_t ub_start = -c0 * sb + 464 * sa;
  const auto hidden = [&](std::int32_t first, std::int32_t steps) {
    return stretch_highest(p, ua_start, ub_start, first, steps) + first + steps - 1 <= h0 + 104;
  };
  for (;;) {
    if (hidden(step, long_stretch_steps)) {
      step += long_stretch_steps;
      continue;
    }
    const std::int32_t end = step + long_stretch_steps;
    while (step < end && hidden(step, stretch_steps)) step += stretch_steps;
    if (step < end) break;
  }

  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // The block starts at the lane with the lowest cell: lane 0 when the lanes grow along the
  // axis, else two cells before lane 0's.
  const std::int32_t low_a = sa >= 0 ? 0 : -2;
  const std::int32_t low_b = -sb >= 0 ? 0 : -2;
  const group_march g = {
      p.topography, p.map, p.apart, p.marked,
      _mm256_add_epi16(_mm256_mullo_epi16(lane, _mm256_set1_epi16(static_cast<short>(sa))),
                       _mm256_set1_epi16(static_cast<short>(-2048 * low_a))),
      _mm256_add_epi16(_mm256_mullo_epi16(lane, _mm256_set1_epi16(static_cast<short>(-sb))),
                       _mm256_set1_epi16(static_cast<short>(-2048 * low_b)))};
  const __m256i full = _mm256_set1_epi16(256);

  alignas(32) std::uint8_t columns[group_columns][column_bytes];
  alignas(32) std::uint16_t filled_counts[group_columns];
  // Reached through a pointer the compiler cannot see through, so that it keeps the counts in
  // memory rather than in sixteen words of its own.
  std::uint16_t* filled = filled_counts;
  asm("" : "+r"(filled));

  std::int32_t ca = ua_start - step * step_a + 2048 * (p.bx + low_a);
  std::int32_t cb = ub_start - step * step_b + 2048 * (p.by + low_b);
  // A lane fills to count h + step - (h0 + 104), column 0 one row less.
  __m256i ahead =
      _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(step - h0 - 104)),
                       x0 == 0 ? _mm256_setr_epi16(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                               : _mm256_setzero_si256());
  __m256i count = _mm256_setzero_si256();
  _mm256_store_si256(reinterpret_cast<__m256i*>(filled), count);
  // Two steps at a time, and two ahead: the next two steps' heights are worked out before
  // these two steps' runs are written, so that the two overlap.
  __m256i h1, colour1, h2, colour2;
  lanes_sample(g, ca, cb, h1, colour1);
  lanes_sample(g, ca - step_a, cb - step_b, h2, colour2);
  const __m128i eights = _mm_set1_epi8(column_run);
  const __m128i rows_up = _mm_load_si128(reinterpret_cast<const __m128i*>(run_rows));
  for (;;) {
    const __m256i next1 =
        _mm256_max_epi16(count, _mm256_min_epi16(_mm256_add_epi16(h1, ahead), full));
    const __m256i next2 = _mm256_max_epi16(
        next1, _mm256_min_epi16(_mm256_add_epi16(_mm256_add_epi16(h2, ahead), _mm256_set1_epi16(1)),
                                full));
    ahead = _mm256_add_epi16(ahead, _mm256_set1_epi16(2));
    const __m128i bytes1 =
        _mm_packus_epi16(_mm256_castsi256_si128(colour1), _mm256_extracti128_si256(colour1, 1));
    const __m128i bytes2 =
        _mm_packus_epi16(_mm256_castsi256_si128(colour2), _mm256_extracti128_si256(colour2, 1));
    // How many of the eight rows from a lane's count the first step fills.
    const __m256i first = _mm256_sub_epi16(next1, count);
    const __m128i firsts = _mm_min_epu8(
        _mm_packus_epi16(_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1)),
        eights);
    ca -= 2 * step_a;
    cb -= 2 * step_b;
    lanes_sample(g, ca, cb, h1, colour1);
    lanes_sample(g, ca - step_a, cb - step_b, h2, colour2);
    // Every lane writes eight rows from its count, the first step's colour in the rows the
    // first step fills and the second's above, whether it grows or not: rows a later step
    // fills are written again then, so only a lane's growth stays, and the steps need no
    // branch on whether any lane grows. Each lane's two colours lie side by side in a table
    // of eight lanes.
    const __m128i table_low = _mm_unpacklo_epi8(bytes1, bytes2);
    const __m128i table_high = _mm_unpackhi_epi8(bytes1, bytes2);
#pragma GCC unroll 8
    for (std::int32_t pair = 0; pair < group_columns / 2; ++pair) {
      const __m128i reach = _mm_shuffle_epi8(
          firsts, _mm_load_si128(reinterpret_cast<const __m128i*>(lane_pair_splat[pair])));
      // The second colour's place, one less in the rows below the first step's reach.
      const __m128i pick = _mm_add_epi8(
          _mm_load_si128(reinterpret_cast<const __m128i*>(pair_second_colour[pair % 4])),
          _mm_cmpgt_epi8(reach, rows_up));
      const __m128i two = _mm_shuffle_epi8(pair < 4 ? table_low : table_high, pick);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(columns[2 * pair] + filled[2 * pair]), two);
      store_high(columns[2 * pair + 1] + filled[2 * pair + 1], two);
    }
    const __m256i longer =
        _mm256_subs_epu16(_mm256_sub_epi16(next2, count), _mm256_set1_epi16(column_run));
    if (!_mm256_testz_si256(longer, longer)) {
      // A lane grew more than eight rows: its runs again in full, the first step's, then the
      // second's over the first's overshoot.
      alignas(32) std::uint16_t middles[group_columns];
      alignas(32) std::uint16_t ends[group_columns];
      alignas(16) std::uint8_t colours[2][group_columns];
      _mm256_store_si256(reinterpret_cast<__m256i*>(middles), next1);
      _mm256_store_si256(reinterpret_cast<__m256i*>(ends), next2);
      _mm_store_si128(reinterpret_cast<__m128i*>(colours[0]), bytes1);
      _mm_store_si128(reinterpret_cast<__m128i*>(colours[1]), bytes2);
      for (std::int32_t l = 0; l < group_columns; ++l) {
        const std::uint64_t splat1 = colours[0][l] * 0x0101010101010101ull;
        const std::uint64_t splat2 = colours[1][l] * 0x0101010101010101ull;
        for (std::int32_t q = filled[l]; q < middles[l]; q += column_run)
          std::memcpy(columns[l] + q, &splat1, column_run);
        for (std::int32_t q = middles[l]; q < ends[l]; q += column_run)
          std::memcpy(columns[l] + q, &splat2, column_run);
      }
    }
    count = next2;
    // The counts go to memory at the end of a step and come back as one load a lane in the
    // next: cheaper than extracting sixteen words from a register.
    _mm_store_si128(reinterpret_cast<__m128i*>(filled), _mm256_castsi256_si128(count));
    _mm_store_si128(reinterpret_cast<__m128i*>(filled + 8), _mm256_extracti128_si256(count, 1));
    asm volatile("" ::: "memory");
    // Every count at 256: bit 8 set in all lanes.
    if (_mm256_testc_si256(count, full)) break;
  }
  group_transpose(terrain, x0, columns);
}

void terrain_draw_avx2(std::uint8_t* terrain, const terrain_picture& p, std::int32_t first_column,
                       std::int32_t end_column) {
  for (std::int32_t x0 = first_column; x0 < end_column; x0 += group_columns)
    group_draw_avx2(terrain, p, x0);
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
      return processor_has_avx2();
#else
      return false;
#endif
  }
  return false;
}

namespace {

// What a picture shares but its marks: the kernel, the viewer and the heading.
void terrain_picture_begin_view(terrain_picture& picture, terrain_kernel kind,
                                const std::uint8_t* topography, std::uint8_t facing,
                                std::int32_t bx, std::int32_t by) {
  picture.kind = terrain_kernel_runs(kind) ? kind : terrain_kernel::portable;
  picture.topography = topography;
  picture.sa = sine_table[(facing + 128) & 255] / 105;
  picture.sb = sine_table[(facing + 192) & 255] / 105;
  picture.bx = bx & 255;
  picture.by = by & 255;
  picture.h0 = std::max<std::int32_t>(topography[cell_offset(bx, by)], 128);
}

}  // namespace

void terrain_picture_begin(terrain_picture& picture, terrain_kernel kind,
                           const std::uint8_t* topography, const std::uint8_t* map,
                           std::uint8_t facing, std::int32_t bx, std::int32_t by) {
  terrain_picture_begin_view(picture, kind, topography, facing, bx, by);
  picture.map = map;
  picture.apart = {nullptr, nullptr};
#if defined(VELDMOOR_TERRAIN_AVX2)
  if (picture.kind == terrain_kernel::avx2) squares_marked(picture.marked, map);
#endif
}

void terrain_picture_begin_marks(terrain_picture& picture, terrain_kernel kind,
                                 const std::uint8_t* topography, const terrain_marks& apart,
                                 std::uint8_t facing, std::int32_t bx, std::int32_t by) {
  terrain_picture_begin_view(picture, kind, topography, facing, bx, by);
  picture.map = nullptr;
  picture.apart = apart;
#if defined(VELDMOOR_TERRAIN_AVX2)
  if (picture.kind == terrain_kernel::avx2) squares_spread(picture.marked, apart.marks->squares);
#endif
}

bool terrain_view_may_read(std::uint8_t facing, std::int32_t bx, std::int32_t by, std::int32_t x,
                           std::int32_t y, std::int32_t reach) {
  // Column c's ray lies c / 8 cells across the heading, and step k (at most 360 + 255) lies
  // 58 - k / 4 cells along it; (sa, sb) / 256 is a unit vector but for the rounding of the
  // sines. Beside `reach` the margin holds a lane's cell and the block of cells it reads from,
  // a few steps the march reads ahead, and that rounding over the ray's length.
  const std::int32_t sa = sine_table[(facing + 128) & 255] / 105;
  const std::int32_t sb = sine_table[(facing + 192) & 255] / 105;
  const std::int32_t margin = 12 + reach;
  // Every cell within the reach of the rays lies less than 128 cells from the viewer both
  // ways, so the difference taken round the map's wrap is the only one to look at.
  const std::int32_t dx = static_cast<std::int8_t>(static_cast<std::uint8_t>(x - bx));
  const std::int32_t dy = static_cast<std::int8_t>(static_cast<std::uint8_t>(y - by));
  const std::int32_t across = dx * sa - dy * sb;
  const std::int32_t along = dx * sb + dy * sa;
  return across <= 256 * (16 + margin) && across >= -256 * (16 + margin) &&
         along <= 256 * (58 + margin) && along >= -256 * (154 - 58 + margin);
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
