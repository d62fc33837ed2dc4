/*
 * Draws the meters, map, terrain and brain views one pixel or one ray at a time into byte buffers,
 * along with the text and palette they use. model_compose drives it: it fills the map first,
 * because model_terrain reads the marks from it, then adds weather to the map, then draws the
 * brain view. Dots, lines and text go through model_pixel, which checks bounds and counts misses.
 * Terrain pixels and the weather icon are written directly, so those need buffers of full size.
 */
#include "view_model.h"

#include <cstring>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_cells.h"
#include "beings/sight.h"
#include "core/fixed_math.h"
#include "land/land_query.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

namespace {

// Angles are 256ths of a turn. The mask wraps sums and negative angles, so callers can write k +
// 64 for a cosine without range checks.
std::int32_t sine(std::int32_t k) {
  return sine_table[k & 255];
}

// In a one-bit image 255 leaves eight pixels blank, since model_pixel draws by clearing bits. In a
// byte-per-pixel image it is colour index 255.
void erase(std::uint8_t* bytes, std::int32_t size) {
  std::memset(bytes, 255, static_cast<std::size_t>(size));
}

// The sixteen strokes, bit 15 first, each with its points in drawing order.
struct stroke {
  // Only the first count points are used; the rest of the row is zero filler.
  int count;
  int points[5][2];
};
// model_text indexes this table with the bit number of a glyph mask, so moving a row changes the
// glyphs that use that bit.
const stroke strokes[16] = {
    // bit 0 .. bit 15
    {3, {{3, 1}, {3, 2}, {3, 3}}},
    {2, {{1, 1}, {2, 2}}},
    {2, {{5, 1}, {4, 2}}},
    {2, {{1, 7}, {2, 6}}},
    {2, {{5, 7}, {4, 6}}},
    {3, {{3, 7}, {3, 6}, {3, 5}}},
    {2, {{2, 4}, {1, 4}}},
    {2, {{4, 4}, {5, 4}}},
    {3, {{0, 1}, {0, 2}, {0, 3}}},
    {3, {{0, 7}, {0, 6}, {0, 5}}},
    {5, {{5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}}},
    {3, {{6, 5}, {6, 6}, {6, 7}}},
    {3, {{6, 3}, {6, 2}, {6, 1}}},
    {5, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
    {1, {{3, 2}}},
    {1, {{3, 8}}},
};

}  // namespace

// Draws one pixel, or counts it in outside when its byte falls beyond the image. The test is on
// the byte index and not on x, so callers that want wrapping must mask the coordinates first, as
// model_map_being does.
void model_pixel(model_image& image, std::int32_t x, std::int32_t y) {
  if (image.mono) {
    // Rows are 32 bytes wide with the leftmost pixel in the top bit: x = 10, y = 2 gives byte 1 |
    // 64 = 65 and clears bit value 32. A negative x or y makes the index negative and is caught
    // below.
    const std::int32_t at = (x >> 3) | (y * 32);
    if (at < 0 || at >= image.size) {
      ++image.outside;
      return;
    }
    image.bytes[at] = static_cast<std::uint8_t>(image.bytes[at] & ~(128 >> (x & 7)));
  } else {
    const std::int32_t at = x | (y * 256);
    if (at < 0 || at >= image.size) {
      ++image.outside;
      return;
    }
    image.bytes[at] = image.index;
  }
}

// Steps one pixel at a time along the longer axis and carries an error term for the shorter one.
// Both ends are included, so a line has max(|dx|, |dy|) + 1 points, and a zero vector gives just
// the start. From (0, 0) by (5, 2) the points are (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
std::vector<std::pair<std::int32_t, std::int32_t>> model_line_points(std::int32_t x, std::int32_t y,
                                                                     std::int32_t dx,
                                                                     std::int32_t dy) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  out.push_back({x, y});
  if (dx == 0 && dy == 0) return out;
  const std::int32_t ax = dx < 0 ? -dx : dx;
  const std::int32_t ay = dy < 0 ? -dy : dy;
  const std::int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
  const std::int32_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
  if (ax >= ay) {
    // Starting at half the longer side centres the sideways steps. The end point is still exact,
    // because the error is reduced exactly ay times over the ax steps.
    std::int32_t err = ax >> 1;
    for (std::int32_t n = 0; n < ax; ++n) {
      err += ay;
      if (err >= ax) {
        err -= ax;
        y += sy;
      }
      x += sx;
      out.push_back({x, y});
    }
  } else {
    std::int32_t err = ay >> 1;
    for (std::int32_t n = 0; n < ay; ++n) {
      err += ax;
      if (err >= ay) {
        err -= ay;
        x += sx;
      }
      y += sy;
      out.push_back({x, y});
    }
  }
  return out;
}

static void line(model_image& image, std::int32_t x, std::int32_t y, std::int32_t dx,
                 std::int32_t dy) {
  for (auto [px, py] : model_line_points(x, y, dx, dy)) model_pixel(image, px, py);
}

// Returns the strokes of a character as bits. Small and capital letters share masks, and a code
// without a glyph, such as a space, gives 0 and so draws nothing.
std::uint16_t model_glyph_mask(std::uint8_t code) {
  static const char* const digits = "0123456789";
  static const std::uint16_t digit_masks[10] = {0x3F00, 0x1800, 0x36C0, 0x3CC0, 0x19C0,
                                                0x2DC0, 0x2FC0, 0x3800, 0x3FC0, 0x3DC0};
  static const std::uint16_t letter_masks[26] = {
      0x3BC0, 0x3CA1, 0x2700, 0x3C21, 0x27C0, 0x23C0, 0x2F80, 0x1BC0, 0x2421,
      0x1E00, 0x0354, 0x0700, 0x1B06, 0x1B12, 0x3F00, 0x33C0, 0x3F10, 0x33D0,
      0x2DC0, 0x2021, 0x1F00, 0x030C, 0x1B18, 0x001E, 0x11E0, 0x240C};
  struct sign {
    char c;
    std::uint16_t mask;
  };
  static const sign signs[] = {
      {'-', 0x00C0}, {'*', 0x00FF}, {'+', 0x00E1}, {'!', 0x8001}, {'"', 0x0101},  {'\'', 0x0001},
      {'(', 0x0014}, {')', 0x000A}, {',', 0x0008}, {'.', 0x8000}, {'/', 0x000C},  {':', 0xC000},
      {';', 0x4008}, {'=', 0x04C0}, {'?', 0xA004}, {'[', 0x2700}, {'\\', 0x0012}, {']', 0x3402},
      {'_', 0x0400}, {'`', 0x0002}, {'{', 0x244A}, {'|', 0x0021}, {'}', 0x2494}};
  for (int k = 0; k < 10; ++k)
    if (code == static_cast<std::uint8_t>(digits[k])) return digit_masks[k];
  if (code >= 'A' && code <= 'Z') return letter_masks[code - 'A'];
  if (code >= 'a' && code <= 'z') return letter_masks[code - 'a'];
  for (const sign& s : signs)
    if (code == static_cast<std::uint8_t>(s.c)) return s.mask;
  return 0;
}

// Stops at the first byte below 32, so a line break ends the text just as the terminator does. The
// cast keeps bytes of 128 and more from counting as negative; they draw nothing but still take up
// their 8 columns.
void model_text(model_image& image, const char* text, std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 0; static_cast<std::uint8_t>(text[i]) >= 32; ++i) {
    const std::uint16_t m = model_glyph_mask(static_cast<std::uint8_t>(text[i]));
    for (int bit = 15; bit >= 0; --bit) {
      if (((m >> bit) & 1) == 0) continue;
      for (int p = 0; p < strokes[bit].count; ++p)
        model_pixel(image, x + 8 * i + strokes[bit].points[p][0], y + strokes[bit].points[p][1]);
    }
  }
}

// Each key is an index followed by three 8-bit channels. Multiplying by 257 widens them to 16
// bits, 255 becoming 65535. Entry 55 lies halfway between keys 0 and 110, so its first channel is
// 11051 * 55 / 110 = 5525.
void model_palette_build(model_rgb& out) {
  static const int keys[8][4] = {{0, 0, 0, 0},         {110, 43, 70, 120},  {125, 107, 201, 202},
                                 {128, 255, 255, 239}, {136, 88, 169, 79},  {190, 8, 15, 7},
                                 {208, 208, 216, 206}, {255, 255, 255, 255}};
  // Straight from the key list: between keys a and b, entry k lies (k - a) / (b - a) of the
  // way, truncated.
  for (int k = 0; k < 256; ++k) {
    // Finds the last key at or below k. The a == 7 test comes first so that no key past the table
    // is read.
    int a = 0;
    while (!(keys[a][0] <= k && (a == 7 || keys[a + 1][0] > k))) ++a;
    for (int ch = 0; ch < 3; ++ch) {
      const std::int32_t c = keys[a][ch + 1] * 257;
      // An exact hit must leave here: at k = 255 a is 7, and there is no next key to blend with.
      if (keys[a][0] == k) {
        out.channel[k][ch] = static_cast<std::uint16_t>(c);
        continue;
      }
      const std::int32_t n = keys[a + 1][ch + 1] * 257;
      const std::int32_t e = keys[a + 1][0], s = keys[a][0];
      out.channel[k][ch] = static_cast<std::uint16_t>((c * (e - k) + n * (k - s)) / (e - s));
    }
  }
}

// The three mark colours replace entries 253 to 255, so they must be written after the ramp is
// built.
void model_palette_display(model_rgb& out) {
  model_palette_build(out);
  const std::uint16_t marks[3][3] = {{65535, 43690, 0}, {39423, 0, 0}, {61183, 0, 0}};
  for (int k = 0; k < 3; ++k)
    for (int ch = 0; ch < 3; ++ch) out.channel[253 + k][ch] = marks[k][ch];
}

// Keeps the high byte of each channel and leaves the lowest byte of the word zero. Channels 65535,
// 43690, 0 give 0x00AAFF00. The index must be below 256.
std::uint32_t model_rgb_word(const model_rgb& p, std::uint32_t index) {
  const std::uint32_t r = p.channel[index][0] >> 8, g = p.channel[index][1] >> 8,
                      b = p.channel[index][2] >> 8;
  return (r << 8) | (g << 16) | (b << 24);
}

// Marks a being as a block of 3 x 3 cells in the colour the caller has put in map.index. The
// selected being gets three more cells on each side, making 5 x 5 without corners.
void model_map_being(const world& w, std::uint32_t i, std::uint32_t frame_time, model_image& map) {
  const being& b = w.beings[i];
  const std::int32_t bx = b.location_x / 64, by = b.location_y / 64;
  // The distance of the speech marks runs through 3, 4, 5, 6 as frame_time advances, one cell for
  // each 16 units.
  std::int32_t d = 3 + static_cast<std::int32_t>((frame_time >> 4) & 3);
  // Masking both coordinates carries marks over the map's edges to the opposite side.
  auto put = [&](std::int32_t x, std::int32_t y) { model_pixel(map, x & 255, y & 255); };
  for (std::int32_t dy = -1; dy <= 1; ++dy)
    for (std::int32_t dx = -1; dx <= 1; ++dx) put(bx + dx, by + dy);
  if (static_cast<std::int32_t>(i) == w.selected_being) {
    for (std::int32_t k = -1; k <= 1; ++k) {
      put(bx + k, by - 2);
      put(bx + k, by + 2);
      put(bx - 2, by + k);
      put(bx + 2, by + k);
    }
    d += 1;
  }
  if (being_awake(w, i) == 0) return;
  if (b.speak == 0) return;
  // Rounds the facing to the nearest of eight directions; the + 4 centres each direction on its
  // range. Facing 64 gives (16 + 4) >> 3 = 2, which picks points 2 and 3, both at by + d.
  const std::int32_t m = (((b.facing >> 2) + 4) & 63) >> 3;
  // The index stays 253 on return, so the caller has to set it again before the next being.
  map.index = 253;
  const std::int32_t points[8][2] = {{bx + d, by - 2}, {bx + d, by + 2}, {bx + 2, by + d},
                                     {bx - 2, by + d}, {bx - d, by + 2}, {bx - d, by - 2},
                                     {bx - 2, by - d}, {bx + 2, by - d}};
  for (std::int32_t j = 0; j < 8; ++j)
    if (m == j || m == ((j + 7) & 7)) put(points[j][0], points[j][1]);
}

// Each sample covers 2 x 2 map cells. A value above 32768 marks the odd cell, and one above 98304
// also marks the even cell, so stronger weather looks denser. The caller chooses the colour in
// map.index.
void model_map_weather(const world& w, model_image& map) {
  for (std::int32_t y = 0; y < 128; ++y)
    for (std::int32_t x = 0; x < 128; ++x) {
      const std::int32_t p = w.weather->values[256 * x + 2 * y];
      if (p > 32768) model_pixel(map, 2 * x + 1, 2 * y + 1);
      if (p > 98304) model_pixel(map, 2 * x, 2 * y);
    }
}

// Casts one ray per screen column from behind the viewer outwards, filling the column from the
// bottom up. Since o only moves up the screen, nearer ground hides what lies behind it. All 65536
// bytes of terrain get written.
void model_terrain(std::uint8_t* terrain, const std::uint8_t* topography, const std::uint8_t* map,
                   std::int32_t facing, std::int32_t bx, std::int32_t by) {
  auto height = [&](std::int32_t x, std::int32_t y) -> std::int32_t {
    return topography[(x & 255) + 256 * (y & 255)];
  };
  auto mark = [&](std::int32_t x, std::int32_t y) -> std::int32_t {
    return map[(x & 255) + 256 * (y & 255)];
  };
  const std::int32_t sA = sine(facing + 128) / 105;
  const std::int32_t sB = sine(facing + 192) / 105;
  // The eye never goes below height 128, so a viewer on a lower floor sees its own cell further
  // down the screen.
  std::int32_t h0 = height(bx, by);
  if (h0 < 128) h0 = 128;
  for (std::int32_t x = 0; x < 256; ++x) {
    const std::int32_t c = x - 128;
    std::int32_t o = 65280 + x;
    // t - h is the screen row of ground of height h at the current step. At step 232, the viewer's
    // own position in the middle column, t is h0 + 128, so ground at eye height lands on row 128.
    std::int32_t t = h0 + 360;
    // Positions are in 2048ths of a cell. Each step takes off 2 * sB, so the 464 starts the ray
    // 232 steps behind the viewer; c moves it sideways.
    std::int32_t ua = c * sA + 464 * sB;
    std::int32_t ub = -c * sB + 464 * sA;
    std::int32_t cx = 0, cy = 0, z00 = 0, gx = 0, gy = 0, gxy = 0, colour = -1;
    // Loads a cell's corner heights and mark once, for the several steps a ray may spend in it. A
    // mark in the cell itself wins; otherwise the last marked corner does, in the order east,
    // south, south-east.
    auto fetch = [&](std::int32_t ncx, std::int32_t ncy) {
      cx = ncx;
      cy = ncy;
      z00 = height(cx, cy);
      const std::int32_t z10 = height(cx + 1, cy), z01 = height(cx, cy + 1),
                         z11 = height(cx + 1, cy + 1);
      gx = (z10 - z00) * 8;
      gy = (z01 - z00) * 8;
      gxy = z11 - z10 - z01 + z00;
      std::int32_t k = mark(cx, cy);
      if (k < 253) {
        if (mark(cx + 1, cy) >= 253) k = mark(cx + 1, cy);
        if (mark(cx, cy + 1) >= 253) k = mark(cx, cy + 1);
        if (mark(cx + 1, cy + 1) >= 253) k = mark(cx + 1, cy + 1);
      }
      colour = k >= 253 ? k : -1;
    };
    fetch((bx + (ua >> 11)) & 255, (by + (ub >> 11)) & 255);
    std::int32_t fx = (ua >> 8) & 7, fy = (ub >> 8) & 7;
    while (o >= 0) {
      // Blends the four corners at eighths of a cell, hence the shift by 6. Corners 100 and 108
      // from west to east give 100 + (64 * 4 >> 6) = 104 at fx = 4, fy = 0.
      const std::int32_t h = z00 + ((gx * fx + gy * fy + gxy * fx * fy) >> 6);
      const std::uint8_t value = static_cast<std::uint8_t>(colour >= 0 ? colour : h);
      std::int32_t limit = (t - h) * 256;
      // Without this floor the fill would go on above row 0 and write before the buffer. As t
      // drops by one each step and heights are not negative, the limit does reach -1 and the
      // column ends.
      if (limit < -1) limit = -1;
      while (o > limit) {
        terrain[o] = value;
        o -= 256;
      }
      t -= 1;
      ua -= 2 * sB;
      ub -= 2 * sA;
      if (o < 0) break;
      fx = (ua >> 8) & 7;
      fy = (ub >> 8) & 7;
      const std::int32_t ncx = (bx + (ua >> 11)) & 255, ncy = (by + (ub >> 11)) & 255;
      if (ncx != cx || ncy != cy) fetch(ncx, ncy);
    }
  }
}

// Needs a selected being, since selected_being is used as an index unchecked; model_compose tests
// for -1 first.
void model_meters(const world& w, const std::uint8_t (*icons)[128], model_image& m) {
  const being& b = w.beings[w.selected_being];
  const landscape& land = *w.land;
  const std::int32_t weather =
      weather_class_at(w.report, w.land, w.weather, b.location_x, b.location_y);
  auto dot = [&](std::int32_t x, std::int32_t y) { model_pixel(m, x, y); };
  for (std::int32_t i = 0; i <= 40; i += 2) {
    const std::int32_t v = i + 5;
    dot(5, v), dot(45, v), dot(v, 45), dot(v, 5);
    dot(55, v), dot(95, v), dot(i + 55, 45), dot(i + 55, 5);
    dot(113, v), dot(105, v), dot(131, v), dot(123, v);
  }
  for (std::int32_t i = 0; i <= 8; i += 2) {
    dot(i + 105, 5), dot(i + 105, 45), dot(i + 123, 5), dot(i + 123, 45);
  }
  // Draws a short mark pointing away from (cx, 25), starting S / 1600, C / 1600 from the centre.
  auto tick = [&](std::int32_t cx, std::int32_t k) {
    const std::int32_t S = sine(k), C = sine(k + 64);
    line(m, cx + S / 1600, 25 + C / 1600, S / 5440, C / 5440);
  };
  // The dial at 75 gets eight marks and the one at 25 gets twelve; the next loop adds its last
  // four.
  for (std::int32_t n = 0; n < 8; ++n) {
    tick(75, n * 32);
    tick(25, (n * 256 / 12) & 255);
  }
  for (std::int32_t n = 8; n < 12; ++n) tick(25, (n * 256 / 12) & 255);
  line(m, 123, 25, -1, 0);
  line(m, 131, 25, 1, 0);
  line(m, 123, 15, -2, 0);
  line(m, 131, 15, 2, 0);
  line(m, 123, 35, -2, 0);
  line(m, 131, 35, 2, 0);
  std::int32_t r = 6;
  // Shows id_number as eight pairs of bits, lowest first, five rows apart: 0 draws nothing, 1 or 2
  // one stroke, 3 two touching strokes. Binary 1101 gives a stroke at row 6 and strokes at rows 11
  // and 12.
  for (std::int32_t g = 0; g < 8; ++g) {
    const std::int32_t q = (b.id_number >> (2 * g)) & 3;
    if (q != 0) line(m, 190, r, 5, 0);
    r += 1;
    if (q == 3) line(m, 190, r, 5, 0);
    r += 4;
  }
  line(m, 155, 20, 5, 11);
  line(m, 160, 31, 5, -11);
  line(m, 165, 20, -10, 0);
  // The lowest pair also chooses the sign: 3 puts a cross below the triangle, other values an
  // arrow at its upper right.
  if ((b.id_number & 3) == 3) {
    line(m, 160, 30, 0, 6);
    line(m, 158, 33, 4, 0);
  } else {
    line(m, 165, 20, 4, -4);
    line(m, 169, 16, -2, 0);
    line(m, 169, 16, 0, 2);
  }
  // The negated cosine makes k = 0 point up and 64 point right, so hands turn clockwise. A larger
  // divisor gives a shorter hand.
  auto hand = [&](std::int32_t x, std::int32_t k, std::int32_t divisor) {
    line(m, x, 25, sine(k) / divisor, -sine(k + 64) / divisor);
  };
  const std::int32_t d = land.date, t = land.time;
  // The hands go round once in 28 and 364 units of date, then 720 and 60 units of time. At time 90
  // the short one is at 32, an eighth of a turn, and the long one at 384 & 255 = 128, straight
  // down.
  hand(33, (d * 64 / 7) & 255, 5440);
  hand(17, (d * 64 / 91) & 255, 5440);
  hand(25, (t * 64 / 180) & 255, 2688);
  hand(25, (t * 64 / 15) & 255, 2016);
  // Unlike the hands, facing 0 points right and 64 points down, matching the map's axes.
  line(m, 75, 25, sine(b.facing + 64) / 2016, sine(b.facing) / 2016);
  if (b.speed != 0) line(m, 106, 45 - b.speed, 6, 0);
  // One row stands for 128 units of energy, and less than that draws no line.
  if (b.energy >= 128) line(m, 124, 45 - (b.energy >> 7), 6, 0);
  // The icon is 32 x 32 pixels, inverted because cleared bits are the drawn ones. It bypasses
  // model_pixel, so the image must reach at least byte 1278.
  if (weather >= 0 && weather <= 6)
    for (std::int32_t row = 0; row < 32; ++row)
      for (std::int32_t n = 0; n < 4; ++n)
        m.bytes[(row + 8) * 32 + 27 + n] = static_cast<std::uint8_t>(~icons[weather][4 * row + n]);
}

// Writes r as tenths into out, which must hold 20 bytes including the terminator. Leading places
// stay blank: 12345 becomes "  1234.5" before the unit.
void model_rate_text(std::int32_t r, char* out) {
  std::memcpy(out, "     X.X BCPS      ", 20);
  std::int32_t divisor = 1000000;
  for (int j = 0; j < 5; ++j) {
    if (r >= divisor) out[j] = static_cast<char>('0' + (r / divisor) % 10);
    divisor /= 10;
  }
  out[5] = static_cast<char>('0' + (r / 10) % 10);
  out[7] = static_cast<char>('0' + r % 10);
}

// Plots the cells of a 32 x 32 x 32 grid that differ from the grid's second half, turned by spin
// and tilt about the centre and seen in perspective.
void model_brain(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin, std::int32_t r,
                 model_image& brain) {
  char text[20];
  model_rate_text(r, text);
  model_text(brain, text, 8, 12);
  const std::int32_t ct = sine(tilt + 64) / 105, st = sine(tilt) / 105;
  const std::int32_t cs = sine(spin + 64) * 1152 / 26880, ss = sine(spin) * 1152 / 26880;
  const std::int32_t e1 = (ct * cs) >> 8, e2 = -((ct * ss) >> 8), e3 = (st * ss) >> 8,
                     e4 = -((st * cs) >> 8), st2 = (st * 1152) >> 8, ct2 = (ct * 1152) >> 8;
  for (std::int32_t z = 0; z < 32; ++z)
    for (std::int32_t y = 0; y < 32; ++y)
      for (std::int32_t x = 0; x < 32; ++x) {
        const std::int32_t at = x + 32 * y + 1024 * z;
        // Only a change in the top three bits counts: 31 against 32 shows, 32 against 63 does not.
        if (((grid[at] ^ grid[32768 + at]) >> 5) == 0) continue;
        const std::int32_t u = x - 16, v = y - 16, wz = z - 16;
        const std::int32_t X = ss * u + cs * wz;
        const std::int32_t Y = e4 * u + ct2 * v + e3 * wz;
        const std::int32_t D = e1 * u + st2 * v + e2 * wz;
        // The scale is 256 at the centre's depth and grows with D, so cells with larger D spread
        // further out. With D = 0 and X = 18432 the pixel is 72 columns right of 128.
        const std::int32_t p = (D >> 11) + 256;
        const std::int32_t sx = ((X * p) >> 16) + 128, sy = ((Y * p) >> 16) + 128;
        model_pixel(brain, sx, sy);
        // Cells in front of the centre are drawn as a plus of five pixels, which helps the eye
        // tell front from back.
        if (D > 0) {
          model_pixel(brain, sx - 1, sy);
          model_pixel(brain, sx + 1, sy);
          model_pixel(brain, sx, sy - 1);
          model_pixel(brain, sx, sy + 1);
        }
      }
}

// Bits of f choose the views: 1 meters, 2 brain, 4 terrain, 8 map. With no being selected (-1),
// the meters and the map's background and marks keep their earlier contents, while a requested
// terrain is blanked.
void model_compose(const world& w, model_views& views, brain_view_state& view,
                   std::uint32_t frame_time, std::int32_t steps_last, std::uint8_t f,
                   std::uint8_t weather_shown, const std::uint8_t (*icons)[128]) {
  const std::int32_t s = w.selected_being;
  model_image meters{views.meters, 1600, 1, 0, 0};
  model_image brain{views.brain, 8192, 1, 0, 0};
  model_image map{views.map, 65536, 0, 0, 0};
  if (s != -1 && (f & 1)) {
    erase(views.meters, 1600);
    model_meters(w, icons, meters);
  }
  // The map is rebuilt for terrain alone too, because the terrain takes its marks from it. Copying
  // the topography first removes the marks of the last frame.
  if ((f & 12) && s != -1) {
    std::memcpy(views.map, landscape_topography(*w.land), 65536);
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      map.index = static_cast<std::uint8_t>(254 + line_of_sight(w, static_cast<std::uint32_t>(s),
                                                                w.beings[i].location_x,
                                                                w.beings[i].location_y));
      model_map_being(w, i, frame_time, map);
    }
  }
  if (f & 4) {
    if (s == -1) {
      erase(views.terrain, 65536);
    } else {
      const being& b = w.beings[s];
      model_terrain(views.terrain, landscape_topography(*w.land), views.map, b.facing,
                    b.location_x / 64, b.location_y / 64);
    }
  }
  // Weather comes after the terrain, so dots added now do not affect the terrain drawn in this
  // call.
  if (weather_shown == 1 && (f & 12)) {
    map.index = 220;
    model_map_weather(w, map);
  }
  if (f & 2) {
    const error_list& errors = w.report.errors;
    // Errors close the about page, so the view is erased and the messages can be seen.
    if (errors.error_count != 0) view.about_shown = 0;
    if (view.about_shown == 0) erase(views.brain, 8192);
    if (errors.error_count != 0) {
      for (std::int32_t j = 0; j <= errors.error_count; ++j)
        model_text(brain, errors.slots[j], 8, 12 * (j + 1));
    } else if (s != -1 && view.about_shown == 0) {
      std::vector<std::uint8_t> grid(65536);
      brain_grid_copy_out(w, static_cast<std::uint32_t>(s), grid.data());
      model_brain(grid.data(), view.tilt, view.spin, steps_last, brain);
      // The spin advances only when the brain is actually drawn, and comes full circle after 128
      // drawings.
      view.spin = (view.spin + 2) & 255;
    }
  }
  // Adds to the running count instead of replacing it, so misses from earlier calls remain.
  views.outside += meters.outside + brain.outside + map.outside;
}
