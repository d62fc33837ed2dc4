#include "display/map_view.h"

#include <algorithm>

#include "beings/being.h"
#include "beings/being_cycle.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

void dot(indexed_ink& ink, std::int32_t x, std::int32_t y) {
  pixel_draw_indexed(x & 255, y & 255, &ink);
}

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

}  // namespace

namespace {

// The stipple goes a group of eight weather rows at a time: the pressures of a column's eight
// cells lie in 16 consecutive values, and each map row of the group is then written whole, with
// byte masks, instead of one scattered byte a cell 512 bytes from the last.
constexpr std::int32_t group_rows = 8;
constexpr std::int32_t light_level = 32768;
constexpr std::int32_t strong_level = 98304;

// Rows y of a group from g0 that the band y_begin .. y_end - 1 covers.
struct group_span {
  std::int32_t first;
  std::int32_t end;
};

group_span group_span_of(std::int32_t g0, std::int32_t y_begin, std::int32_t y_end) {
  return {std::max(g0, y_begin), std::min(g0 + group_rows, y_end)};
}

// Which bytes of a map row carry a weather row's marks: the light marks go into the odd bytes
// of row 2y + 1, the strong into the even bytes of row 2y.
enum class mark_parity : std::uint8_t { even = 0, odd = 1 };

// Bit 8i + j of the result is bit 8j + i of m: an 8 x 8 bit matrix transposed.
std::uint64_t bits_transpose8(std::uint64_t m) {
  std::uint64_t t = (m ^ (m >> 7)) & 0x00AA00AA00AA00AAull;
  m ^= t ^ (t << 7);
  t = (m ^ (m >> 14)) & 0x0000CCCC0000CCCCull;
  m ^= t ^ (t << 14);
  t = (m ^ (m >> 28)) & 0x00000000F0F0F0F0ull;
  m ^= t ^ (t << 28);
  return m;
}

// Entry n: in bytes 2i (even) or 2i + 1 (odd) all ones where bit i of n is set. Kept as bytes
// so that a copy into a word masks the same bytes in memory on either byte order.
using byte_spread = std::array<std::array<std::uint8_t, 8>, 16>;
constexpr byte_spread byte_spread_make(mark_parity parity) {
  byte_spread table{};
  for (std::uint32_t n = 0; n < 16; ++n)
    for (std::uint32_t i = 0; i < 4; ++i)
      if ((n >> i) & 1) table[n][2 * i + static_cast<std::uint32_t>(parity)] = 0xFF;
  return table;
}
constexpr byte_spread spread_even = byte_spread_make(mark_parity::even);
constexpr byte_spread spread_odd = byte_spread_make(mark_parity::odd);

// Marks the map row `row` where bit i of marks[c] is set, for weather column 8c + i: its byte
// of the given parity takes the ink, every other byte keeps its value.
void row_marks_portable(std::uint8_t* row, const std::uint8_t* marks, const byte_spread& spread,
                        std::uint8_t index) {
  const std::uint64_t ink = 0x0101010101010101ull * index;
  for (std::int32_t c = 0; c < 16; ++c) {
    for (std::int32_t half = 0; half < 2; ++half) {
      const std::uint32_t n = (marks[c] >> (4 * half)) & 15u;
      if (n == 0) continue;
      std::uint8_t* bytes = row + 16 * c + 8 * half;
      std::uint64_t mask;
      std::uint64_t word;
      std::memcpy(&mask, spread[n].data(), 8);
      std::memcpy(&word, bytes, 8);
      word = (word & ~mask) | (ink & mask);
      std::memcpy(bytes, &word, 8);
    }
  }
}

void weather_rows_portable(const weather_grid& weather, const indexed_ink& ink,
                           std::int32_t y_begin, std::int32_t y_end) {
  for (std::int32_t g0 = y_begin & ~(group_rows - 1); g0 < y_end; g0 += group_rows) {
    // light[j][c], strong[j][c]: bit i for weather cell (8c + i, g0 + j).
    std::uint8_t light[group_rows][16];
    std::uint8_t strong[group_rows][16];
    for (std::int32_t c = 0; c < 16; ++c) {
      std::uint64_t light_columns = 0;  // bit 8i + j for cell (8c + i, g0 + j)
      std::uint64_t strong_columns = 0;
      for (std::int32_t i = 0; i < 8; ++i) {
        const std::int32_t* column = weather.values + weather_pressure_index(8 * c + i, g0);
        for (std::int32_t j = 0; j < group_rows; ++j) {
          const std::int32_t p = column[2 * j];
          light_columns |= static_cast<std::uint64_t>(p > light_level) << (8 * i + j);
          strong_columns |= static_cast<std::uint64_t>(p > strong_level) << (8 * i + j);
        }
      }
      const std::uint64_t light_rows = bits_transpose8(light_columns);
      const std::uint64_t strong_rows = bits_transpose8(strong_columns);
      for (std::int32_t j = 0; j < group_rows; ++j) {
        light[j][c] = static_cast<std::uint8_t>(light_rows >> (8 * j));
        strong[j][c] = static_cast<std::uint8_t>(strong_rows >> (8 * j));
      }
    }
    const group_span span = group_span_of(g0, y_begin, y_end);
    for (std::int32_t y = span.first; y < span.end; ++y) {
      row_marks_portable(ink.buffer + 256 * (2 * y + 1), light[y - g0], spread_odd, ink.index);
      row_marks_portable(ink.buffer + 256 * (2 * y), strong[y - g0], spread_even, ink.index);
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

// The shuffle that gathers a column's eight pressures leaves them in this order: bit k of a
// column's mask is weather row g0 + avx2_row_of_bit[k].
constexpr std::int32_t avx2_row_of_bit[8] = {0, 1, 4, 5, 2, 3, 6, 7};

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
  const __m256i control_low =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.control[0]));
  const __m256i control_high =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.control[1]));
  const __m256i select = _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.select));
  const __m256i zero = _mm256_setzero_si256();
  for (std::int32_t q = 0; q < 4; ++q) {
    const std::uint32_t m = marks[q];
    if (m == 0) continue;
    const __m256i broadcast = _mm256_set1_epi32(static_cast<std::int32_t>(m));
    for (std::int32_t h = 0; h < 2; ++h) {
      if (((m >> (16 * h)) & 0xFFFFu) == 0) continue;
      const __m256i bits = _mm256_shuffle_epi8(broadcast, h == 0 ? control_low : control_high);
      const __m256i keep = _mm256_cmpeq_epi8(_mm256_and_si256(bits, select), zero);
      auto* bytes = reinterpret_cast<__m256i*>(row + 64 * q + 32 * h);
      _mm256_storeu_si256(bytes, _mm256_blendv_epi8(ink, _mm256_loadu_si256(bytes), keep));
    }
  }
}

void weather_rows_avx2(const weather_grid& weather, const indexed_ink& ink, std::int32_t y_begin,
                       std::int32_t y_end) {
  const __m256i light_above = _mm256_set1_epi32(light_level);
  const __m256i strong_above = _mm256_set1_epi32(strong_level);
  const __m256i ink_bytes = _mm256_set1_epi8(static_cast<char>(ink.index));
  for (std::int32_t g0 = y_begin & ~(group_rows - 1); g0 < y_end; g0 += group_rows) {
    // Byte x: bit k for weather cell (x, g0 + avx2_row_of_bit[k]).
    alignas(32) std::uint8_t light_columns[128];
    alignas(32) std::uint8_t strong_columns[128];
    for (std::int32_t x = 0; x < 128; ++x) {
      const std::int32_t* column = weather.values + weather_pressure_index(x, g0);
      const __m256 low =
          _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(column)));
      const __m256 high =
          _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + 8)));
      const __m256i p = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
      light_columns[x] = static_cast<std::uint8_t>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(p, light_above))));
      strong_columns[x] = static_cast<std::uint8_t>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(p, strong_above))));
    }
    // light[j][q], strong[j][q]: bit i for weather cell (32q + i, g0 + j). Doubling every
    // byte brings the next lower bit to the top, where movemask collects it.
    std::uint32_t light[group_rows][4];
    std::uint32_t strong[group_rows][4];
    for (std::int32_t q = 0; q < 4; ++q) {
      __m256i l = _mm256_load_si256(reinterpret_cast<const __m256i*>(light_columns + 32 * q));
      __m256i s = _mm256_load_si256(reinterpret_cast<const __m256i*>(strong_columns + 32 * q));
      for (std::int32_t k = 7; k >= 0; --k) {
        light[avx2_row_of_bit[k]][q] = static_cast<std::uint32_t>(_mm256_movemask_epi8(l));
        strong[avx2_row_of_bit[k]][q] = static_cast<std::uint32_t>(_mm256_movemask_epi8(s));
        l = _mm256_add_epi8(l, l);
        s = _mm256_add_epi8(s, s);
      }
    }
    const group_span span = group_span_of(g0, y_begin, y_end);
    for (std::int32_t y = span.first; y < span.end; ++y) {
      row_marks_avx2(ink.buffer + 256 * (2 * y + 1), light[y - g0], avx2_spread_odd, ink_bytes);
      row_marks_avx2(ink.buffer + 256 * (2 * y), strong[y - g0], avx2_spread_even, ink_bytes);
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

bool weather_kernel_runs(weather_kernel kind) {
  switch (kind) {
    case weather_kernel::portable:
      return true;
    case weather_kernel::avx2:
#if defined(VELDMOOR_WEATHER_AVX2)
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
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

void map_draw_being(const world& w, std::uint32_t index, std::uint32_t frame_time,
                    indexed_ink& ink) {
  const being& b = w.beings[index];
  const std::int32_t bx = b.location_x / 64;
  const std::int32_t by = b.location_y / 64;
  std::int32_t d = 3 + static_cast<std::int32_t>((frame_time >> 4) & 3);
  for (std::int32_t dy = -1; dy <= 1; ++dy)
    for (std::int32_t dx = -1; dx <= 1; ++dx) dot(ink, bx + dx, by + dy);
  if (static_cast<std::int32_t>(index) == w.selected_being) {
    for (std::int32_t k = -1; k <= 1; ++k) {
      dot(ink, bx + k, by - 2);
      dot(ink, bx + k, by + 2);
      dot(ink, bx - 2, by + k);
      dot(ink, bx + 2, by + k);
    }
    d += 1;
  }
  if (being_awake(w, index) == 0 || b.speak == 0) return;
  const std::uint32_t octant = (((static_cast<std::uint32_t>(b.facing) >> 2) + 4) & 63) >> 3;
  ink.index = ink_speech;
  for (const speech_dot& s : speech_dots) {
    if (octant != s.first_octant && octant != ((s.first_octant + 1u) & 7)) continue;
    dot(ink, bx + s.along_x * d + s.side_x, by + s.along_y * d + s.side_y);
  }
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
