/*
 * Checks the drawing primitives from single pixels up to whole pictures. Pixel writes are read
 * back from the buffers, while text goes through a recording pen and is compared as a list of
 * points. The palette tests compare computed entries with the keys and the shared tables, and the
 * last test joins the parts: it draws pixels, converts the buffers and looks the expected colours
 * up in the shared rgb table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/font.h"
#include "display/palette.h"
#include "display/pixel.h"
#include "display_fixture.h"

namespace {

// The points keep the order of the strokes, so comparing two results compares the order as well as
// the shape.
std::vector<pen_point> drawn(const char* text, std::int32_t x = 0, std::int32_t y = 0) {
  pen_record record;
  text_render(text, x, y, record.pen());
  return record.points;
}

std::vector<pen_point> shifted(std::vector<pen_point> points, std::int32_t dx) {
  for (pen_point& p : points) p.x += dx;
  return points;
}

TEST(PixelMono, ClearsTheAddressedBitOnly) {
  struct mono_case {
    std::int32_t x, y;
    std::uint32_t byte;
    std::uint8_t bit;
  };
  // The address is byte 32 * y + x / 8, bit 7 - x % 8: (9, 1) is byte 33, bit 6, and (255, 49) is
  // the last byte, bit 0.
  for (mono_case c : {mono_case{0, 0, 0, 7}, {255, 49, 1599, 0}, {9, 1, 33, 6}, {7, 2, 64, 0}}) {
    std::uint8_t buffer[1600];
    std::memset(buffer, 255, sizeof buffer);
    // If drawing toggled the bit, the second call would set it again and the loop below would
    // fail.
    EXPECT_EQ(pixel_draw_mono(c.x, c.y, buffer), 0);
    EXPECT_EQ(pixel_draw_mono(c.x, c.y, buffer), 0);  // twice is harmless
    for (std::uint32_t i = 0; i < sizeof buffer; ++i) {
      const std::uint8_t expected = i == c.byte ? static_cast<std::uint8_t>(~(1u << c.bit)) : 255;
      ASSERT_EQ(buffer[i], expected) << c.x << "," << c.y << " byte " << i;
    }
  }
  // It never sets a bit.
  std::uint8_t clear[32] = {};
  pixel_draw_mono(3, 0, clear);
  EXPECT_EQ(std::count(clear, clear + 32, 0), 32);
}

TEST(PixelIndexed, WritesTheInkAtColumnPlusRow) {
  std::vector<std::uint8_t> buffer(65536, 7);
  indexed_ink ink = {buffer.data(), 200};
  // The address is x + 256 * y, so the far corner is 65535 and (3, 1) is 259.
  EXPECT_EQ(pixel_draw_indexed(255, 255, &ink), 0);
  EXPECT_EQ(buffer[65535], 200);
  ink.index = 9;  // the caller may change the index between pixels
  pixel_draw_indexed(3, 1, &ink);
  EXPECT_EQ(buffer[259], 9);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 7), 65534);
}

TEST(PixelPen, DrawsEveryPointOfALine) {
  std::uint8_t buffer[1600];
  std::memset(buffer, 255, sizeof buffer);
  // The line starts at (2, 3) and goes 4 to the right with both ends drawn, so it covers five
  // pixels, x = 2 to 6.
  line_trace(2, 3, 4, 0, pixel_pen_mono(buffer));
  for (std::int32_t x = 0; x < 256; ++x) {
    const bool ink = ((buffer[32 * 3 + x / 8] >> (7 - x % 8)) & 1) == 0;
    EXPECT_EQ(ink, x >= 2 && x <= 6) << x;
  }
}

TEST(TextRender, EmptyAndEndingTexts) {
  EXPECT_TRUE(drawn("").empty());
  // A line feed ends the text, as does any control character.
  std::vector<pen_point> expected = drawn("A");
  // A character cell is 8 pixels wide, so the B of AB is a lone B moved by 8.
  const std::vector<pen_point> b = shifted(drawn("B"), 8);
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(drawn("AB\nC"), expected);
  EXPECT_EQ(drawn("AB\tC"), expected);
}

TEST(TextRender, SharedGlyphsAndBlanks) {
  for (char c = 'a'; c <= 'z'; ++c) {
    const char lower[] = {c, 0};
    const char upper[] = {static_cast<char>(c - 'a' + 'A'), 0};
    EXPECT_EQ(drawn(lower), drawn(upper)) << c;
    // Without this, two missing glyphs would count as equal.
    EXPECT_FALSE(drawn(upper).empty()) << c;
  }
  EXPECT_EQ(drawn("0"), drawn("O"));
  EXPECT_EQ(drawn("5"), drawn("S"));
  EXPECT_NE(drawn("["), drawn("]"));
  // Blanks advance a cell and draw nothing; so do the codes without a glyph, 128..255 too.
  for (const char* blank : {" A", "#A", "~A", "@A",
                            "\x7f"
                            "A",
                            "\x80"
                            "A",
                            "\xff"
                            "A"})
    EXPECT_EQ(drawn(blank), shifted(drawn("A"), 8)) << static_cast<int>(blank[0] & 255);
}

TEST(TextRender, ExactStrokes) {
  // The order of the strokes: bit 7 (4,4),(5,4) comes before bit 6 (2,4),(1,4).
  EXPECT_EQ(drawn("-"), (std::vector<pen_point>{{4, 4}, {5, 4}, {2, 4}, {1, 4}}));
  // The right side, 6 pixels into the cell, is drawn in two halves that run outward from the
  // middle: rows 3 to 1, then 5 to 7, with row 4 left out.
  EXPECT_EQ(drawn("1", 8, 0),
            (std::vector<pen_point>{{14, 3}, {14, 2}, {14, 1}, {14, 5}, {14, 6}, {14, 7}}));
  // ] is the top bar, the right upper side, the bottom bar and the upper-left diagonal.
  EXPECT_EQ(drawn("]", 0, 10), (std::vector<pen_point>{{1, 10},
                                                       {2, 10},
                                                       {3, 10},
                                                       {4, 10},
                                                       {5, 10},
                                                       {6, 13},
                                                       {6, 12},
                                                       {6, 11},
                                                       {5, 18},
                                                       {4, 18},
                                                       {3, 18},
                                                       {2, 18},
                                                       {1, 18},
                                                       {1, 11},
                                                       {2, 12}}));
  // ! overlaps nothing; : draws its two dots bottom first.
  EXPECT_EQ(drawn(":"), (std::vector<pen_point>{{3, 8}, {3, 2}}));
}

TEST(TextRender, EveryGlyphStaysInItsCell) {
  // The cell is 7 by 9 pixels. Strokes leave out its four corners and the two ends and the centre
  // of its middle row.
  const std::set<std::pair<int, int>> untouched = {{0, 0}, {6, 0}, {0, 8}, {6, 8},
                                                   {0, 4}, {6, 4}, {3, 4}};
  std::size_t most = 0;
  for (int code = 32; code < 256; ++code) {
    const char text[] = {static_cast<char>(code), 0};
    const std::vector<pen_point> points = drawn(text, 100, 50);
    most = std::max(most, points.size());
    for (pen_point p : points) {
      EXPECT_GE(p.x - 100, 0) << code;
      EXPECT_LE(p.x - 100, 6) << code;
      EXPECT_GE(p.y - 50, 0) << code;
      EXPECT_LE(p.y - 50, 8) << code;
      EXPECT_EQ(untouched.count({p.x - 100, p.y - 50}), 0u) << code;
    }
  }
  EXPECT_LE(most, 42u);
  EXPECT_EQ(glyph_mask_of(200), 0);
  EXPECT_EQ(glyph_mask_of(31), 0);
}

TEST(PaletteBuild, KeyColoursAndTheLineBetween) {
  palette p;
  palette_build(p, palette_keys);
  struct entry_case {
    int index;
    std::uint16_t r, g, b;
  };
  // A colour byte becomes 16 bits when multiplied by 257, as 255 * 257 = 65535. Entry 1 is one
  // step of 110 away from black: red 43 * 257 / 110 = 100.4 is cut to 100, and green 163.5 to 163.
  for (entry_case c : {entry_case{0, 0, 0, 0},
                       {1, 100, 163, 280},
                       {110, 43 * 257, 70 * 257, 120 * 257},
                       {128, 65535, 65535, 239 * 257},
                       {136, 88 * 257, 169 * 257, 79 * 257},
                       {190, 8 * 257, 15 * 257, 7 * 257},
                       {208, 208 * 257, 216 * 257, 206 * 257},
                       {255, 65535, 65535, 65535}}) {
    EXPECT_EQ(p.entries[c.index].red, c.r) << c.index;
    EXPECT_EQ(p.entries[c.index].green, c.g) << c.index;
    EXPECT_EQ(p.entries[c.index].blue, c.b) << c.index;
  }
  // Between keys, on the straight line: halfway from green (136) to near black (190).
  EXPECT_EQ(p.entries[163].red, (88 * 257 * 27 + 8 * 257 * 27) / 54);
  // Two keys only: black to white.
  const palette_key grey[] = {{0, 0, 0, 0}, {255, 255, 255, 255}};
  // Over 255 steps the channels climb by 65535, exactly 257 a step, so no entry needs rounding.
  palette_build(p, grey);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(p.entries[k].green, k * 257) << k;
}

TEST(PaletteGet, BuiltOnceWithTheMarkColours) {
  const palette& first = palette_get();
  const palette& second = palette_get();
  EXPECT_EQ(&first, &second);
  palette keys_only;
  palette_build(keys_only, palette_keys);
  // Only entries 0 to 252 are compared with the keys, since the last three hold the mark colours.
  EXPECT_EQ(std::memcmp(first.entries, keys_only.entries, 253 * sizeof(palette_entry)), 0);
  EXPECT_EQ(first.entries[253].red, 65535);
  EXPECT_EQ(first.entries[253].green, 43690);
  EXPECT_EQ(first.entries[253].blue, 0);
  EXPECT_EQ(first.entries[254].red, 39423);
  EXPECT_EQ(first.entries[255].red, 61183);
  EXPECT_EQ(first.entries[255].green, 0);
  const std::uint32_t* rgb = rgb_table_get();
  EXPECT_EQ(rgb, rgb_table_get());
  EXPECT_EQ(rgb[0], 0u);
  // An rgb word holds the high byte of each channel: red from bit 8, green from bit 16, blue from
  // bit 24, with the low byte zero. Green 43690 becomes 43690 >> 8 = 170.
  EXPECT_EQ(rgb[253], (255u << 8) | (170u << 16));
  EXPECT_EQ(rgb[254], 153u << 8);
  EXPECT_EQ(rgb[255], 238u << 8);
  EXPECT_EQ(rgb[128], (255u << 8) | (255u << 16) | (239u << 24));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(rgb[i] & 255, 0u) << i;
}

TEST(PaletteDesktop, KeepsTheInterpolatedSpeechColour) {
  palette p;
  palette_build_desktop(p);
  EXPECT_EQ(p.entries[253].red >> 8, 253);
  // Entry 253 is 45 of the 47 steps from 208 to 255: 216 * 257 + 39 * 257 * 45 / 47 = 65108, whose
  // high byte is 254.
  EXPECT_EQ(p.entries[253].green >> 8, 254);
  EXPECT_EQ(p.entries[253].blue >> 8, 253);
  EXPECT_EQ(p.entries[254].red >> 8, 153);
  EXPECT_EQ(p.entries[255].red >> 8, 238);
  EXPECT_EQ(p.entries[255].blue, 0);
}

TEST(ViewToRgb, RowsRunBottomToTop) {
  std::uint8_t meters[1600];
  std::memset(meters, 255, sizeof meters);
  // The filler 5 is neither ink nor blank in the output, so a pixel left unwritten shows in the
  // counts.
  std::vector<std::uint32_t> out(256 * 50, 5);
  view_to_rgb(meters, image_kind::mono_meters, out.data());
  EXPECT_EQ(std::count(out.begin(), out.end(), 0u), 12800);
  pixel_draw_mono(0, 0, meters);
  pixel_draw_mono(9, 49, meters);
  view_to_rgb(meters, image_kind::mono_meters, out.data());
  // Row y lands in output row 49 - y: (0, 0) goes to the start of the last row and (9, 49) to
  // index 9. Ink turns white and blank turns black.
  EXPECT_EQ(out[49 * 256], 0xFFFFFFFFu);
  EXPECT_EQ(out[9], 0xFFFFFFFFu);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xFFFFFFFFu), 2);

  std::vector<std::uint8_t> brain(8192, 255);
  pixel_draw_mono(255, 255, brain.data());
  std::vector<std::uint32_t> brain_out(65536, 5);
  view_to_rgb(brain.data(), image_kind::mono_brain, brain_out.data());
  EXPECT_EQ(brain_out[255], 0xFFFFFFFFu);
  EXPECT_EQ(std::count(brain_out.begin(), brain_out.end(), 0u), 65535);

  std::vector<std::uint8_t> map(65536);
  // Each row carries its own number as its colour, so a row that lands in the wrong place shows.
  for (std::uint32_t i = 0; i < 65536; ++i) map[i] = static_cast<std::uint8_t>(i / 256);
  std::vector<std::uint32_t> map_out(65536);
  view_to_rgb(map.data(), image_kind::indexed, map_out.data());
  const std::uint32_t* rgb = rgb_table_get();
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; x += 51)
      ASSERT_EQ(map_out[x + 256 * (255 - y)], rgb[y]) << x << "," << y;
}

}  // namespace
