#include "display/map_view.h"

#include "beings/being.h"
#include "beings/being_cycle.h"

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
  for (std::int32_t y = 0; y < 128; ++y) {
    for (std::int32_t x = 0; x < 128; ++x) {
      const std::int32_t p = weather.values[weather_pressure_index(x, y)];
      if (p > 32768) pen.test(2 * x + 1, 2 * y + 1, pen.context);
      if (p > 98304) pen.test(2 * x, 2 * y, pen.context);
    }
  }
}
