// The stroke font: every character is drawn from up to 16 short strokes in a cell 8 pixels
// wide and 9 rows high (columns 0..6 and rows 0..8; column 7 is the gap to the next cell).
//   - glyph_index maps character codes 32..127 to a glyph 0..59; glyph 0 is blank.
//   - bit k of a glyph mask switches stroke k on; the strokes never touch the cell's corners,
//     the middle of its sides or its centre.
//   - lower-case letters draw their capitals; codes 128..255 have no glyph and draw blank.
#pragma once

#include <cstdint>

#include "display/pixel.h"

constexpr std::uint32_t glyph_count = 60;
constexpr std::uint32_t glyph_first_code = 32;
constexpr std::uint32_t glyph_index_size = 96;  // codes 32..127

extern const std::uint8_t glyph_index[glyph_index_size];
extern const std::uint16_t glyph_masks[glyph_count];

// The glyph a character code draws: its glyph for 32..127, the blank glyph 0 for any other.
std::uint16_t glyph_mask_of(std::uint8_t code);

// Draws `text` with its first cell's top-left corner at (x, y), 8 pixels a character, up to
// the first byte below 32 (the terminator or any control character, a line feed included).
void text_render(const char* text, std::int32_t x, std::int32_t y, pixel_pen pen);
