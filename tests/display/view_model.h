// A second, slow drawing of the four views, written straight from the description of what each
// view shows and sharing no code with display/: its own font table, line walk, palette, map,
// terrain, meters, brain and composition. The engine's views are checked against it byte for
// byte. It reads the world through the engine's non-display queries (sight, waking, weather
// class, brain cells) and takes the weather pictures and the about lines as data, since their
// pixels and wording are the display's own choice.
//   - every pixel goes through a bounds-checked image: a pixel the description would put
//     outside its buffer is not written but counted, so the tests can tell where the
//     description itself leaves the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "beings/control.h"
#include "beings/world_record.h"

struct model_image {
  std::uint8_t* bytes;
  std::int32_t size;     // bytes in the buffer
  std::int32_t mono;     // 1: 1-bit, 32 bytes a row; 0: one byte a pixel
  std::int32_t outside;  // pixels that fell outside the buffer
  std::uint8_t index;    // ink index for 8-bit images
};

// Pixel (x, y) the way the pens address it: 1-bit clears bit 128 >> (x & 7) of byte
// (x >> 3) | (y * 32); 8-bit writes the index at x | (y * 256).
void model_pixel(model_image& image, std::int32_t x, std::int32_t y);

// The points of a line from (x, y) by (dx, dy), start first.
std::vector<std::pair<std::int32_t, std::int32_t>> model_line_points(std::int32_t x, std::int32_t y,
                                                                     std::int32_t dx,
                                                                     std::int32_t dy);

// The mask of a character code (blank for codes without a glyph).
std::uint16_t model_glyph_mask(std::uint8_t code);
void model_text(model_image& image, const char* text, std::int32_t x, std::int32_t y);

struct model_rgb {
  std::uint16_t channel[256][3];
};
void model_palette_build(model_rgb& out);  // the island's keys only
void model_palette_display(model_rgb& out);
std::uint32_t model_rgb_word(const model_rgb& p, std::uint32_t index);

void model_map_being(const world& w, std::uint32_t i, std::uint32_t frame_time, model_image& map);
void model_map_weather(const world& w, model_image& map);
void model_terrain(std::uint8_t* terrain, const std::uint8_t* topography, const std::uint8_t* map,
                   std::int32_t facing, std::int32_t bx, std::int32_t by);
// The icons: 7 x 128 bytes, set bit ink.
void model_meters(const world& w, const std::uint8_t (*icons)[128], model_image& meters);
void model_rate_text(std::int32_t r, char* out);
void model_brain(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin, std::int32_t r,
                 model_image& brain);

struct model_views {
  std::uint8_t* meters;
  std::uint8_t* brain;
  std::uint8_t* terrain;
  std::uint8_t* map;
  std::int32_t outside;  // pixels that fell outside any buffer
};

void model_compose(const world& w, model_views& views, brain_view_state& view,
                   std::uint32_t frame_time, std::int32_t steps_last, std::uint8_t flags,
                   std::uint8_t weather_shown, const std::uint8_t (*icons)[128]);
