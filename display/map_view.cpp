#include "display/map_view.h"

#include <algorithm>
#include <cstring>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "core/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The speech dots of octant m (0 east, growing clockwise); each dot serves two octants.
struct speech_dot {
  std::int32_t along_x;  // multiples of the marker distance d
  std::int32_t along_y;
  std::int32_t side_x;  // fixed offsets of 2
  std::int32_t side_y;
  std::uint8_t first_octant;
};
constexpr speech_dot speech_dots[8] = {
    {1, 0, 0, -2, 7},   // east, north side
    {1, 0, 0, 2, 0},    // east, south side
    {0, 1, 2, 0, 1},    // south, east side
    {0, 1, -2, 0, 2},   // south, west side
    {-1, 0, 0, 2, 3},   // west, south side
    {-1, 0, 0, -2, 4},  // west, north side
    {0, -1, -2, 0, 5},  // north, west side
    {0, -1, 2, 0, 6},   // north, east side
};

// A weather cell above light_level marks one pixel, above strong_level two.
constexpr std::int32_t light_level = 32768;
constexpr std::int32_t strong_level = 98304;

// Bits j of `light` and `strong`: the pressure of weather cells (x, y + j), j = 0..3, is above
// light_level and above strong_level. The pressure of (x, y) is column[2 * y].
inline void pressure_marks(const std::int32_t* column, std::int32_t y, std::uint32_t& light,
                           std::uint32_t& strong) {
#if defined(__SSE2__)
  const __m128 pairs_low =
      _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 2 * y)));
  const __m128 pairs_high =
      _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 2 * y + 4)));
  const __m128i pressure =
      _mm_castps_si128(_mm_shuffle_ps(pairs_low, pairs_high, _MM_SHUFFLE(2, 0, 2, 0)));
  light = static_cast<std::uint32_t>(
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(pressure, _mm_set1_epi32(light_level)))));
  strong = static_cast<std::uint32_t>(
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(pressure, _mm_set1_epi32(strong_level)))));
#else
  light = 0;
  strong = 0;
  for (std::int32_t j = 0; j < 4; ++j) {
    const std::int32_t p = column[2 * (y + j)];
    light |= static_cast<std::uint32_t>(p > light_level) << j;
    strong |= static_cast<std::uint32_t>(p > strong_level) << j;
  }
#endif
}

// One weather cell's marks, for the cells of a band outside whole groups of four.
void weather_cell_draw(const std::int32_t* column, std::int32_t x, std::int32_t y,
                       const indexed_ink& ink) {
  const std::int32_t p = column[2 * y];
  if (p > light_level) ink.buffer[(2 * x + 1) + (2 * y + 1) * 256] = ink.index;
  if (p > strong_level) ink.buffer[2 * x + 2 * y * 256] = ink.index;
}

// The portable code walks a column of weather cells at a time and writes single bytes, four
// cells' marks found at once where SSE2 is there.
void weather_rows_portable(const weather_grid& weather, const indexed_ink& ink,
                           std::int32_t y_begin, std::int32_t y_end) {
  for (std::int32_t x = 0; x < 128; ++x) {
    const std::int32_t* column = weather.values + weather_pressure_index(x, 0);
    std::int32_t y = y_begin;
    for (; y < y_end && (y & 3) != 0; ++y) weather_cell_draw(column, x, y, ink);
    for (; y + 4 <= y_end; y += 4) {
      std::uint32_t light;
      std::uint32_t strong;
      pressure_marks(column, y, light, strong);
      // Whole groups of high air are the common case beside whole groups of calm air.
      std::uint8_t* odd = ink.buffer + (2 * x + 1) + (2 * y + 1) * 256;
      if (light == 15) {
        odd[0] = ink.index;
        odd[512] = ink.index;
        odd[1024] = ink.index;
        odd[1536] = ink.index;
      } else {
        for (; light != 0; light &= light - 1) odd[512 * __builtin_ctz(light)] = ink.index;
      }
      std::uint8_t* even = ink.buffer + 2 * x + 2 * y * 256;
      for (; strong != 0; strong &= strong - 1) even[512 * __builtin_ctz(strong)] = ink.index;
    }
    for (; y < y_end; ++y) weather_cell_draw(column, x, y, ink);
  }
}

void stipple_find_portable(const weather_grid& weather, weather_stipple& stipple) {
  for (std::int32_t y = 0; y < 128; ++y) {
    for (std::int32_t q = 0; q < 4; ++q) {
      std::uint32_t light = 0;
      std::uint32_t strong = 0;
      for (std::int32_t i = 0; i < 32; ++i) {
        const std::int32_t p = weather.values[weather_pressure_index(32 * q + i, y)];
        light |= static_cast<std::uint32_t>(p > light_level) << i;
        strong |= static_cast<std::uint32_t>(p > strong_level) << i;
      }
      stipple.rows[0][y][q] = light;
      stipple.rows[1][y][q] = strong;
    }
  }
}

void stipple_draw_portable(const weather_stipple& stipple, const indexed_ink& ink) {
  for (std::int32_t y = 0; y < 128; ++y) {
    for (std::int32_t q = 0; q < 4; ++q) {
      std::uint8_t* odd = ink.buffer + 256 * (2 * y + 1) + 64 * q + 1;
      for (std::uint32_t bits = stipple.rows[0][y][q]; bits != 0; bits &= bits - 1)
        odd[2 * __builtin_ctz(bits)] = ink.index;
      std::uint8_t* even = ink.buffer + 256 * (2 * y) + 64 * q;
      for (std::uint32_t bits = stipple.rows[1][y][q]; bits != 0; bits &= bits - 1)
        even[2 * __builtin_ctz(bits)] = ink.index;
    }
  }
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
#define VELDMOOR_WEATHER_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// The AVX2 code takes a block B of 16 weather rows at a time: the pressures of a column's 16 cells
// lie in 32 consecutive values, and one word per column holds all their marks. Each map row of
// the block is then rewritten 32 bytes at a time with byte masks, instead of one scattered byte
// a cell 512 bytes from the last. The shuffles and packs that make the word leave its byte b
// for the light (b even) or strong (b odd) marks of eight rows, bit k for row
// 16B + block_row[b / 2][k].
constexpr std::int32_t block_rows = 16;
constexpr std::int32_t block_row[2][8] = {{0, 1, 4, 5, 8, 9, 12, 13}, {2, 3, 6, 7, 10, 11, 14, 15}};

// Which bytes of a map row carry a weather row's marks: the light marks go into the odd bytes
// of row 2y + 1, the strong into the even bytes of row 2y.
enum class mark_parity : std::uint8_t { even = 0, odd = 1 };

// For 32 map bytes, the 16 weather columns 16h .. 16h + 15 of a 32-column mask: byte b of a
// lane of the parity's bytes gets the mask byte of its column (control) and tests its bit
// (select); the other bytes get 0 (control 0x80) and so keep their value.
struct spread_masks {
  alignas(32) std::uint8_t control[2][32];
  alignas(32) std::uint8_t select[32];
};

constexpr spread_masks spread_masks_make(mark_parity parity) {
  spread_masks m{};
  for (std::uint32_t b = 0; b < 32; ++b) {
    const std::uint32_t column = b / 2;
    const bool marked = (b & 1) == static_cast<std::uint32_t>(parity);
    for (std::uint32_t h = 0; h < 2; ++h)
      m.control[h][b] = marked ? static_cast<std::uint8_t>(2 * h + column / 8) : 0x80;
    m.select[b] = marked ? static_cast<std::uint8_t>(1u << (column % 8)) : 0;
  }
  return m;
}
constexpr spread_masks avx2_spread_even = spread_masks_make(mark_parity::even);
constexpr spread_masks avx2_spread_odd = spread_masks_make(mark_parity::odd);

// Marks the map row `row` where bit i of marks[q] is set, for weather column 32q + i.
void row_marks_avx2(std::uint8_t* row, const std::uint32_t* marks, const spread_masks& spread,
                    __m256i ink) {
  // Mixed words are common beside empty ones, so only whole empty rows are worth a branch.
  if ((marks[0] | marks[1] | marks[2] | marks[3]) == 0) return;
  const __m256i control_low =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.control[0]));
  const __m256i control_high =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.control[1]));
  const __m256i select = _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.select));
  const __m256i zero = _mm256_setzero_si256();
  for (std::int32_t q = 0; q < 4; ++q) {
    const __m256i broadcast = _mm256_set1_epi32(static_cast<std::int32_t>(marks[q]));
    for (std::int32_t h = 0; h < 2; ++h) {
      const __m256i bits = _mm256_shuffle_epi8(broadcast, h == 0 ? control_low : control_high);
      const __m256i keep = _mm256_cmpeq_epi8(_mm256_and_si256(bits, select), zero);
      auto* bytes = reinterpret_cast<__m256i*>(row + 64 * q + 32 * h);
      _mm256_storeu_si256(bytes, _mm256_blendv_epi8(ink, _mm256_loadu_si256(bytes), keep));
    }
  }
}

// The marks word of column x for rows 16B .. 16B + 15, whose pressures start at `cells`.
inline std::uint32_t block_marks(const std::int32_t* cells, __m256i light_above,
                                 __m256i strong_above) {
  auto load = [cells](std::int32_t at) {
    return _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + at)));
  };
  // Rows 0 1 4 5 | 2 3 6 7 of each eight: the in-lane shuffle drops the forcing terms.
  const __m256i first =
      _mm256_castps_si256(_mm256_shuffle_ps(load(0), load(8), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i second =
      _mm256_castps_si256(_mm256_shuffle_ps(load(16), load(24), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i light = _mm256_packs_epi32(_mm256_cmpgt_epi32(first, light_above),
                                           _mm256_cmpgt_epi32(second, light_above));
  const __m256i strong = _mm256_packs_epi32(_mm256_cmpgt_epi32(first, strong_above),
                                            _mm256_cmpgt_epi32(second, strong_above));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(light, strong)));
}

// marks[kind][r][q] (kind 0 light, 1 strong): bit i for weather cell (32q + i, 16B + r), from
// the marks words of the block's 128 columns.
void block_marks_transpose(const std::uint32_t* words, std::uint32_t marks[2][block_rows][4]) {
  // Within each lane, byte b of the word of column j goes to byte 4b + j.
  const __m256i planes_in_lane =
      _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                       13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m256i lanes_joined = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (std::int32_t q = 0; q < 4; ++q) {
    // v[k], 64-bit element b: byte b of the words of columns 32q + 8k .. 32q + 8k + 7.
    __m256i v[4];
    for (std::int32_t k = 0; k < 4; ++k) {
      const __m256i w =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 32 * q + 8 * k));
      v[k] = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(w, planes_in_lane), lanes_joined);
    }
    const __m256i even_01 = _mm256_unpacklo_epi64(v[0], v[1]);
    const __m256i odd_01 = _mm256_unpackhi_epi64(v[0], v[1]);
    const __m256i even_23 = _mm256_unpacklo_epi64(v[2], v[3]);
    const __m256i odd_23 = _mm256_unpackhi_epi64(v[2], v[3]);
    // planes[b], byte j: byte b of the word of column 32q + j.
    __m256i planes[4] = {
        _mm256_permute2x128_si256(even_01, even_23, 0x20),
        _mm256_permute2x128_si256(odd_01, odd_23, 0x20),
        _mm256_permute2x128_si256(even_01, even_23, 0x31),
        _mm256_permute2x128_si256(odd_01, odd_23, 0x31),
    };
    // Doubling every byte brings the next lower bit to the top, where movemask collects it.
#pragma GCC unroll 8
    for (std::int32_t k = 7; k >= 0; --k) {
#pragma GCC unroll 4
      for (std::int32_t b = 0; b < 4; ++b) {
        marks[b & 1][block_row[b / 2][k]][q] =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(planes[b]));
        planes[b] = _mm256_add_epi8(planes[b], planes[b]);
      }
    }
  }
}

// The stipple's bits of the rows of blocks block_first .. block_end - 1.
void stipple_blocks_find_avx2(const weather_grid& weather, std::int32_t block_first,
                              std::int32_t block_end, weather_stipple& stipple) {
  const __m256i light_above = _mm256_set1_epi32(light_level);
  const __m256i strong_above = _mm256_set1_epi32(strong_level);
  // words[B][x]: the marks word of column x for the rows of block B. Filled a column at a time, so
  // that the pressures are read in the order they lie.
  alignas(32) std::uint32_t words[128 / block_rows][128];
  for (std::int32_t x = 0; x < 128; ++x) {
    const std::int32_t* column = weather.values + weather_pressure_index(x, 0);
    for (std::int32_t block = block_first; block < block_end; ++block)
      words[block][x] = block_marks(column + 2 * block_rows * block, light_above, strong_above);
  }
  for (std::int32_t block = block_first; block < block_end; ++block) {
    std::uint32_t marks[2][block_rows][4];
    block_marks_transpose(words[block], marks);
    for (std::int32_t kind = 0; kind < 2; ++kind)
      std::memcpy(stipple.rows[kind][block_rows * block], marks[kind], sizeof marks[kind]);
  }
}

// The pixels of weather rows y_begin .. y_end - 1 of a stipple found.
void stipple_rows_draw_avx2(const weather_stipple& stipple, const indexed_ink& ink,
                            std::int32_t y_begin, std::int32_t y_end) {
  const __m256i ink_bytes = _mm256_set1_epi8(static_cast<char>(ink.index));
  for (std::int32_t y = y_begin; y < y_end; ++y) {
    row_marks_avx2(ink.buffer + 256 * (2 * y + 1), stipple.rows[0][y], avx2_spread_odd, ink_bytes);
    row_marks_avx2(ink.buffer + 256 * (2 * y), stipple.rows[1][y], avx2_spread_even, ink_bytes);
  }
}

void weather_rows_avx2(const weather_grid& weather, const indexed_ink& ink, std::int32_t y_begin,
                       std::int32_t y_end) {
  weather_stipple stipple;
  stipple_blocks_find_avx2(weather, y_begin / block_rows, (y_end + block_rows - 1) / block_rows,
                           stipple);
  stipple_rows_draw_avx2(stipple, ink, y_begin, y_end);
}

void stipple_find_avx2(const weather_grid& weather, weather_stipple& stipple) {
  stipple_blocks_find_avx2(weather, 0, 128 / block_rows, stipple);
}

void stipple_draw_avx2(const weather_stipple& stipple, const indexed_ink& ink) {
  stipple_rows_draw_avx2(stipple, ink, 0, 128);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool weather_kernel_runs(weather_kernel kind) {
  switch (kind) {
    case weather_kernel::portable:
      return true;
    case weather_kernel::avx2:
#if defined(VELDMOOR_WEATHER_AVX2)
      return processor_has_avx2();
#else
      return false;
#endif
  }
  return false;
}

void map_draw_weather_rows_with(weather_kernel kind, const weather_grid& weather,
                                const indexed_ink& ink, std::int32_t first_row, std::int32_t rows) {
  const std::int32_t y_begin = std::clamp(first_row, 0, 128);
  // Wide: a count near the int range must not overflow past the last row.
  const auto y_end =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{first_row} + rows, 0, 128));
  if (y_begin >= y_end) return;
#if defined(VELDMOOR_WEATHER_AVX2)
  if (kind == weather_kernel::avx2 && weather_kernel_runs(kind)) {
    weather_rows_avx2(weather, ink, y_begin, y_end);
    return;
  }
#endif
  weather_rows_portable(weather, ink, y_begin, y_end);
}

void map_draw_weather_rows(const weather_grid& weather, const indexed_ink& ink,
                           std::int32_t first_row, std::int32_t rows) {
  map_draw_weather_rows_with(weather_kernel::avx2, weather, ink, first_row, rows);
}

void map_draw_weather_indexed(const weather_grid& weather, const indexed_ink& ink) {
  map_draw_weather_rows(weather, ink, 0, 128);
}

namespace {

// Being `index`'s marks through `put` (x, y, index), in the order the Map gets them; whether
// it speaks (and so has marks in ink_speech).
template <typename putter>
bool being_marks_each(const world& w, std::uint32_t index, std::uint32_t frame_time,
                      std::uint8_t ink, putter put) {
  const being& b = w.beings[index];
  const std::int32_t bx = b.location_x / 64;
  const std::int32_t by = b.location_y / 64;
  std::int32_t d = 3 + static_cast<std::int32_t>((frame_time >> 4) & 3);
  for (std::int32_t dy = -1; dy <= 1; ++dy)
    for (std::int32_t dx = -1; dx <= 1; ++dx) put(bx + dx, by + dy, ink);
  if (static_cast<std::int32_t>(index) == w.selected_being) {
    for (std::int32_t k = -1; k <= 1; ++k) {
      put(bx + k, by - 2, ink);
      put(bx + k, by + 2, ink);
      put(bx - 2, by + k, ink);
      put(bx + 2, by + k, ink);
    }
    d += 1;
  }
  if (being_awake(w, index) == 0 || b.speak == 0) return false;
  const std::uint32_t octant = (((static_cast<std::uint32_t>(b.facing) >> 2) + 4) & 63) >> 3;
  for (const speech_dot& s : speech_dots) {
    if (octant != s.first_octant && octant != ((s.first_octant + 1u) & 7)) continue;
    put(bx + s.along_x * d + s.side_x, by + s.along_y * d + s.side_y, ink_speech);
  }
  return true;
}

}  // namespace

void map_draw_being(const world& w, std::uint32_t index, std::uint32_t frame_time,
                    indexed_ink& ink) {
  std::uint8_t* buffer = ink.buffer;
  const bool spoke = being_marks_each(w, index, frame_time, ink.index,
                                      [buffer](std::int32_t x, std::int32_t y, std::uint8_t index) {
                                        buffer[(static_cast<std::uint32_t>(x) & 255) +
                                               256 * (static_cast<std::uint32_t>(y) & 255)] = index;
                                      });
  if (spoke) ink.index = ink_speech;
}

void map_place_being(const world& w, std::uint32_t index, std::uint32_t frame_time,
                     map_marks& marks) {
  being_marks_each(
      w, index, frame_time, ink_speech,
      [&marks](std::int32_t x, std::int32_t y, std::uint8_t) { map_marks_place(marks, x, y); });
}

void map_mark_being(const world& w, std::uint32_t index, std::uint32_t frame_time, std::uint8_t ink,
                    map_marks& marks) {
  being_marks_each(w, index, frame_time, ink,
                   [&marks](std::int32_t x, std::int32_t y, std::uint8_t index) {
                     map_marks_put(marks, x, y, index);
                   });
}

void map_draw_weather(const weather_grid& weather, pixel_pen pen) {
  if (pen.test == pixel_draw_indexed) {
    map_draw_weather_indexed(weather, *static_cast<const indexed_ink*>(pen.context));
    return;
  }
  for (std::int32_t y = 0; y < 128; ++y) {
    for (std::int32_t x = 0; x < 128; ++x) {
      const std::int32_t p = weather.values[weather_pressure_index(x, y)];
      if (p > 32768) pen.test(2 * x + 1, 2 * y + 1, pen.context);
      if (p > 98304) pen.test(2 * x, 2 * y, pen.context);
    }
  }
}

void map_weather_stipple_find_with(weather_kernel kind, const weather_grid& weather,
                                   weather_stipple& stipple) {
#if defined(VELDMOOR_WEATHER_AVX2)
  if (kind == weather_kernel::avx2 && weather_kernel_runs(kind)) {
    stipple_find_avx2(weather, stipple);
    return;
  }
#endif
  stipple_find_portable(weather, stipple);
}

void map_weather_stipple_draw_with(weather_kernel kind, const weather_stipple& stipple,
                                   const indexed_ink& ink) {
#if defined(VELDMOOR_WEATHER_AVX2)
  if (kind == weather_kernel::avx2 && weather_kernel_runs(kind)) {
    stipple_draw_avx2(stipple, ink);
    return;
  }
#endif
  stipple_draw_portable(stipple, ink);
}

void map_weather_stipple_find(const weather_grid& weather, weather_stipple& stipple) {
  map_weather_stipple_find_with(weather_kernel::avx2, weather, stipple);
}

void map_weather_stipple_draw(const weather_stipple& stipple, const indexed_ink& ink) {
  map_weather_stipple_draw_with(weather_kernel::avx2, stipple, ink);
}
