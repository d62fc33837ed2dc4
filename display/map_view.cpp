#include "display/map_view.h"

#include <algorithm>

#include "beings/being.h"
#include "beings/being_cycle.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Bits j of `light` and `strong`: the pressure of weather cells (x, y + j), j = 0..3, is above
// 32768 and above 98304. The pressure of (x, y) is column[2 * y].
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
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(pressure, _mm_set1_epi32(32768)))));
  strong = static_cast<std::uint32_t>(
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(pressure, _mm_set1_epi32(98304)))));
#else
  light = 0;
  strong = 0;
  for (std::int32_t j = 0; j < 4; ++j) {
    const std::int32_t p = column[2 * (y + j)];
    light |= static_cast<std::uint32_t>(p > 32768) << j;
    strong |= static_cast<std::uint32_t>(p > 98304) << j;
  }
#endif
}

// One weather cell's marks, for the cells of a band outside whole groups of four.
void weather_cell_draw(const std::int32_t* column, std::int32_t x, std::int32_t y,
                       const indexed_ink& ink) {
  const std::int32_t p = column[2 * y];
  if (p > 32768) ink.buffer[(2 * x + 1) + (2 * y + 1) * 256] = ink.index;
  if (p > 98304) ink.buffer[2 * x + 2 * y * 256] = ink.index;
}

}  // namespace

void map_draw_weather_rows(const weather_grid& weather, const indexed_ink& ink,
                           std::int32_t first_row, std::int32_t rows) {
  const std::int32_t y_begin = std::clamp(first_row, 0, 128);
  // Wide: a count near the int range must not overflow past the last row.
  const auto y_end =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{first_row} + rows, 0, 128));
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
