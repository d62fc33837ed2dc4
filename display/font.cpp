#include "display/font.h"

namespace {

struct stroke_point {
  std::int8_t dx;
  std::int8_t dy;
};

// The strokes of mask bits 15 down to 0, each with its points in the order they are drawn.
struct stroke {
  std::uint8_t count;
  stroke_point points[5];
};

constexpr stroke strokes_from_bit_15[16] = {
    {1, {{3, 8}}},                                  // 15 dot, bottom centre
    {1, {{3, 2}}},                                  // 14 dot, upper centre
    {5, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},  // 13 top bar
    {3, {{6, 3}, {6, 2}, {6, 1}}},                  // 12 right side, upper
    {3, {{6, 5}, {6, 6}, {6, 7}}},                  // 11 right side, lower
    {5, {{5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}}},  // 10 bottom bar
    {3, {{0, 7}, {0, 6}, {0, 5}}},                  // 9 left side, lower
    {3, {{0, 1}, {0, 2}, {0, 3}}},                  // 8 left side, upper
    {2, {{4, 4}, {5, 4}}},                          // 7 middle bar, right half
    {2, {{2, 4}, {1, 4}}},                          // 6 middle bar, left half
    {3, {{3, 7}, {3, 6}, {3, 5}}},                  // 5 centre, lower
    {2, {{5, 7}, {4, 6}}},                          // 4 diagonal towards the lower right
    {2, {{1, 7}, {2, 6}}},                          // 3 diagonal towards the lower left
    {2, {{5, 1}, {4, 2}}},                          // 2 diagonal towards the upper right
    {2, {{1, 1}, {2, 2}}},                          // 1 diagonal towards the upper left
    {3, {{3, 1}, {3, 2}, {3, 3}}},                  // 0 centre, upper
};

}  // namespace

// Codes 32..127 in rows of 16.
const std::uint8_t glyph_index[glyph_index_size] = {
    0,  40, 41, 0,  0,  0,  0,  42, 43, 44, 38, 39, 45, 11, 46, 47,  //  !"#$%&'()*+,-./
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 48, 49, 0,  50, 0,  51,  // 0123456789:;<=>?
    0,  12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  // @ABCDEFGHIJKLMNO
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 52, 53, 54, 0,  55,  // PQRSTUVWXYZ[\]^_
    56, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  // `abcdefghijklmno
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 57, 58, 59, 0,  0,   // pqrstuvwxyz{|}~ DEL
};

const std::uint16_t glyph_masks[glyph_count] = {
    0x0000, 0x3F00, 0x1800, 0x36C0, 0x3CC0, 0x19C0, 0x2DC0, 0x2FC0, 0x3800, 0x3FC0,  //  0..9
    0x3DC0, 0x00C0, 0x3BC0, 0x3CA1, 0x2700, 0x3C21, 0x27C0, 0x23C0, 0x2F80, 0x1BC0,  // 10..19
    0x2421, 0x1E00, 0x0354, 0x0700, 0x1B06, 0x1B12, 0x3F00, 0x33C0, 0x3F10, 0x33D0,  // 20..29
    0x2DC0, 0x2021, 0x1F00, 0x030C, 0x1B18, 0x001E, 0x11E0, 0x240C, 0x00FF, 0x00E1,  // 30..39
    0x8001, 0x0101, 0x0001, 0x0014, 0x000A, 0x0008, 0x8000, 0x000C, 0xC000, 0x4008,  // 40..49
    0x04C0, 0xA004, 0x2700, 0x0012, 0x3402, 0x0400, 0x0002, 0x244A, 0x0021, 0x2494,  // 50..59
};

std::uint16_t glyph_mask_of(std::uint8_t code) {
  if (code < glyph_first_code || code >= glyph_first_code + glyph_index_size) return 0;
  return glyph_masks[glyph_index[code - glyph_first_code]];
}

void text_render(const char* text, std::int32_t x, std::int32_t y, pixel_pen pen) {
  for (std::int32_t i = 0;; ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    if (code < glyph_first_code) return;
    const std::uint16_t mask = glyph_mask_of(code);
    const std::int32_t left = x + 8 * i;
    for (std::uint32_t k = 0; k < 16; ++k) {
      if ((mask & (0x8000u >> k)) == 0) continue;
      const stroke& s = strokes_from_bit_15[k];
      for (std::uint32_t p = 0; p < s.count; ++p)
        pen.test(left + s.points[p].dx, y + s.points[p].dy, pen.context);
    }
  }
}
