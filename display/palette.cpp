/*
 * Spreads a few key colours over 256 palette entries by linear interpolation and turns view
 * buffers into 32-bit pixels. The display palette and its packed pixel table are built together on
 * first use and shared by every later call, so the two agree. Indexed views are looked up in that
 * table, while the other kind yields just two pixel values.
 */
#include "display/palette.h"

namespace {

std::int32_t widened(std::uint8_t channel) {
  // Maps 0..255 exactly onto 0..65535, and a shift right by 8 gives the channel back.
  return static_cast<std::int32_t>(channel) * 257;
}

struct display_colours {
  palette colours;
  std::uint32_t rgb[256];
};

display_colours display_colours_build() {
  display_colours built = {};
  palette_build(built.colours, palette_keys);
  // Must follow palette_build, which fills these entries too, and precede the loop that packs
  // them.
  built.colours.entries[253] = {65535, 43690, 0};
  built.colours.entries[254] = {39423, 0, 0};
  built.colours.entries[255] = {61183, 0, 0};
  for (std::uint32_t i = 0; i < 256; ++i) {
    const palette_entry& e = built.colours.entries[i];
    // Red lands in bits 8..15, green in 16..23, blue in 24..31, and the low byte stays 0: entry
    // 254, red 39423, gives 153 << 8, or 0x9900.
    built.rgb[i] = (static_cast<std::uint32_t>(e.red >> 8) << 8) |
                   (static_cast<std::uint32_t>(e.green >> 8) << 16) |
                   (static_cast<std::uint32_t>(e.blue >> 8) << 24);
  }
  return built;
}

// Built once, on first use; a function-local static, so two threads asking first are safe.
const display_colours& display_colours_get() {
  static const display_colours built = display_colours_build();
  return built;
}

}  // namespace

const palette_key palette_keys[palette_key_count] = {
    {0, 0, 0, 0},          // black
    {110, 43, 70, 120},    // dark blue
    {125, 107, 201, 202},  // light cyan
    {128, 255, 255, 239},  // off-white: the shore, first height of the land
    {136, 88, 169, 79},    // green
    {190, 8, 15, 7},       // near black
    {208, 208, 216, 206},  // light grey
    {255, 255, 255, 255},  // white
};

// Keys must start at position 0, rise strictly and end at 255; a repeated position would make the
// divisor below zero, and a missing 255 would read past the last key.
void palette_build(palette& out, const palette_key* keys) {
  std::uint32_t j = 0;
  std::int32_t current[3] = {0, 0, 0};
  std::int32_t next[3] = {0, 0, 0};
  std::int32_t start = 0;
  std::int32_t end = 0;
  for (std::int32_t k = 0; k < 256; ++k) {
    if (keys[j].position == k) {
      current[0] = widened(keys[j].red);
      current[1] = widened(keys[j].green);
      current[2] = widened(keys[j].blue);
      start = k;
      ++j;
      if (k != 255) {
        next[0] = widened(keys[j].red);
        next[1] = widened(keys[j].green);
        next[2] = widened(keys[j].blue);
        end = keys[j].position;
      }
    }
    std::int32_t channel[3];
    for (int c = 0; c < 3; ++c) {
      // Entry 117 lies 7 of 15 steps from key 110 to 125, so its red is (11051 * 8 + 27499 * 7) /
      // 15 = 18726. At 255 start equals end, so the key is taken undivided.
      channel[c] =
          k == 255 ? current[c] : (current[c] * (end - k) + next[c] * (k - start)) / (end - start);
    }
    out.entries[k] = {static_cast<std::uint16_t>(channel[0]),
                      static_cast<std::uint16_t>(channel[1]),
                      static_cast<std::uint16_t>(channel[2])};
  }
}

void palette_build_desktop(palette& out) {
  // Entry 253 keeps its interpolated colour here, unlike in the display palette.
  palette_build(out, palette_keys);
  out.entries[254] = {39423, 0, 0};
  out.entries[255] = {61183, 0, 0};
}

const palette& palette_get() {
  return display_colours_get().colours;
}

const std::uint32_t* rgb_table_get() {
  return display_colours_get().rgb;
}

void view_to_rgb(const std::uint8_t* buffer, image_kind kind, std::uint32_t* out) {
  const std::uint32_t rows = image_kind_rows(kind);
  if (kind == image_kind::indexed) {
    const std::uint32_t* rgb = rgb_table_get();
    for (std::uint32_t y = 0; y < rows; ++y) {
      // Flips the image: buffer row 0 becomes the last output row, so `out` needs 256 * rows
      // elements.
      std::uint32_t* row = out + 256 * (rows - 1 - y);
      for (std::uint32_t x = 0; x < 256; ++x) row[x] = rgb[buffer[x + 256 * y]];
    }
    return;
  }
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::uint32_t* row = out + 256 * (rows - 1 - y);
    for (std::uint32_t x = 0; x < 256; ++x) {
      row[x] = pixel_mono_is_background(buffer, x, y) ? 0 : 0xFFFFFFFFu;
    }
  }
}
