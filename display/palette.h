// The colours of the 8-bit views, and 32-bit pixels for hosts that cannot show an indexed
// image.
//   - a palette entry is three 16-bit channels, red, green, blue; channel v shows as the
//     8-bit intensity v >> 8.
//   - the key list interpolates heights: a pixel of the Map and Terrain views is a height of
//     the island (below 128 is sea) or one of the being marks 253 (speech), 254 (a being the
//     selected one does not see) and 255 (one it sees, and an erased buffer).
#pragma once

#include <cstdint>

#include "display/pixel.h"

struct palette_entry {
  std::uint16_t red;
  std::uint16_t green;
  std::uint16_t blue;
};

struct palette {
  palette_entry entries[256];
};

// One key colour at a position 0..255.
struct palette_key {
  std::uint8_t position;
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The island's key colours, from black through the sea's blues, the shore and the greens to
// white; positions rise strictly from 0 to 255.
constexpr std::uint32_t palette_key_count = 8;
extern const palette_key palette_keys[palette_key_count];

// Fills every entry from `keys` (positions rising strictly, the first at 0, the last at 255):
// key positions take their colour widened by 257, entries between fall on the straight line.
void palette_build(palette& out, const palette_key* keys);

// The palette of a desktop window: the interpolated keys with 254 dark red and 255 red; 253
// keeps its interpolated colour.
void palette_build_desktop(palette& out);

// The display's own palette: the keys with 253 orange, 254 dark red and 255 red. Built on the
// first call; every call returns the same record.
const palette& palette_get();

// The display palette as 32-bit words (r << 8) | (g << 16) | (b << 24) of 8-bit intensities,
// lowest byte 0; built with palette_get.
const std::uint32_t* rgb_table_get();

// Expands a view buffer of `kind` into 256 x rows words of `out`, rows bottom to top (pixel
// (x, y) lands in word x + 256 * (rows - 1 - y)): 8-bit pixels through rgb_table_get, 1-bit
// ink as 0xFFFFFFFF and background as 0.
void view_to_rgb(const std::uint8_t* buffer, image_kind kind, std::uint32_t* out);
