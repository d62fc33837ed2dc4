// The Map view: the island from above, one pixel a map cell, in the 8-bit map buffer.
//   - pixel (x, y) is map cell (x, y): x grows east, y south; every mark is taken mod 256,
//     so a being near an edge wraps to the other side.
//   - a being stands on cell (location_x / 64, location_y / 64); facing 0 is east, 64 south.
//   - the caller copies the topography in first, then marks the beings in slot order (a later
//     being covers an earlier one's marks) and finally the weather.
#pragma once

#include <cstdint>

#include "beings/world_record.h"
#include "display/map_marks.h"
#include "display/pixel.h"
#include "land/weather_grid.h"

constexpr std::uint8_t ink_being_seen = 255;
constexpr std::uint8_t ink_being_unseen = 254;
constexpr std::uint8_t ink_speech = 253;
constexpr std::uint8_t ink_high_pressure = 220;

// How far from its cell a being's marks may lie, as a distance: the speech dots, 7 cells ahead
// and 2 aside at most.
constexpr std::int32_t being_mark_reach = 8;

// Being `index`: a 3 x 3 body in the ink's index, a ring round the selected being, and for an
// awake being that speaks two speech dots ahead of it, 3..6 pixels out (one more when
// selected), pulsing with frame_time (sixtieths of a second); the dots set the ink's index
// to ink_speech and leave it so.
void map_draw_being(const world& w, std::uint32_t index, std::uint32_t frame_time,
                    indexed_ink& ink);

// The same marks into `marks`, in two passes: where they lie, then what they hold, the body's
// and the ring's `ink` (or a code for it), the speech dots' ink_speech.
void map_place_being(const world& w, std::uint32_t index, std::uint32_t frame_time,
                     map_marks& marks);
void map_mark_being(const world& w, std::uint32_t index, std::uint32_t frame_time, std::uint8_t ink,
                    map_marks& marks);

// The high-pressure stipple with the pen's ink: weather cell (x, y) covers pixels 2x..2x+1,
// 2y..2y+1; above 32768 it marks (2x + 1, 2y + 1), above 98304 (2x, 2y) as well.
void map_draw_weather(const weather_grid& weather, pixel_pen pen);

// The same stipple written straight into an 8-bit ink's buffer, the same pixels in the same
// index as through its pen; bytes outside the stipple keep their values.
void map_draw_weather_indexed(const weather_grid& weather, const indexed_ink& ink);

// Only the weather cells of rows first_row .. first_row + rows - 1 (clipped to 0..127), which
// cover map rows 2 first_row .. 2 (first_row + rows) - 1: bands drawn apart, on any threads,
// write bytes of their own. A map row of the band that has marks may be rewritten whole, its
// other bytes with their own values, so no other thread may read or write it meanwhile.
void map_draw_weather_rows(const weather_grid& weather, const indexed_ink& ink,
                           std::int32_t first_row, std::int32_t rows);

// Which code draws the stipple: portable runs anywhere, avx2 only where the processor has it.
enum class weather_kernel : std::uint8_t { portable = 0, avx2 = 1 };

// Whether this processor runs `kind`.
bool weather_kernel_runs(weather_kernel kind);

// map_draw_weather_rows with the code of `kind`, the portable one where it does not run: the
// same bytes either way.
void map_draw_weather_rows_with(weather_kernel kind, const weather_grid& weather,
                                const indexed_ink& ink, std::int32_t first_row, std::int32_t rows);

// The stipple found apart from its drawing, so that a thread whose caches hold the weather
// reads it and one whose caches hold the Map writes the pixels: bit i of rows[0][y][q] is set
// where weather cell (32q + i, y) is above 32768, and of rows[1][y][q] where it is above 98304.
struct weather_stipple {
  std::uint32_t rows[2][128][4];
};

// Which weather cells mark the Map, for map_weather_stipple_draw.
void map_weather_stipple_find(const weather_grid& weather, weather_stipple& stipple);

// The pixels of a stipple found, exactly as map_draw_weather_indexed draws that weather.
void map_weather_stipple_draw(const weather_stipple& stipple, const indexed_ink& ink);

// The two with the code of `kind`, the portable one where it does not run: the same bits and
// bytes either way.
void map_weather_stipple_find_with(weather_kernel kind, const weather_grid& weather,
                                   weather_stipple& stipple);
void map_weather_stipple_draw_with(weather_kernel kind, const weather_stipple& stipple,
                                   const indexed_ink& ink);
