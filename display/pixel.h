// Pixels of the view buffers and the pen that every drawer sets them through.
//   - every image is 256 pixels wide, stored top row first.
//   - 1-bit images (the meters, 256 x 50, and the brain, 256 x 256): 32 bytes a row; pixel
//     (x, y) is bit 7 - (x mod 8) of byte 32 * y + x / 8. A set bit is background (white),
//     a clear bit ink (black); an erased buffer (all bytes 255) is all background.
//   - 8-bit images (terrain and map, 256 x 256): byte x + 256 * y holds a palette index.
//   - coordinates are the caller's business: every view keeps them inside its buffer.
#pragma once

#include <cstdint>

#include "beings/sight.h"

// The image kinds of the four views.
enum class image_kind : std::uint8_t {
  mono_meters = 0,  // 1-bit, 256 x 50
  mono_brain = 1,   // 1-bit, 256 x 256
  indexed = 2,      // 8-bit palette indices, 256 x 256
};

// The bytes of the view buffers of each kind.
constexpr std::uint32_t meters_image_bytes = 32 * 50;
constexpr std::uint32_t brain_image_bytes = 32 * 256;
constexpr std::uint32_t indexed_image_bytes = 256 * 256;

// Rows of an image of this kind: 50 for the meters, 256 otherwise.
std::uint32_t image_kind_rows(image_kind kind);

// An operation and its context, called once per pixel. It has the shape of a line_walker and
// always answers 0, so a pen handed to line_trace draws every point of the line.
using pixel_pen = line_walker;

// What pixel_draw_indexed writes: the buffer and the palette index, which the caller may
// change between pixels.
struct indexed_ink {
  std::uint8_t* buffer;
  std::uint8_t index;
};

// Clears the bit of pixel (x, y) in the 1-bit image `buffer` (never sets one); returns 0.
std::int32_t pixel_draw_mono(std::int32_t x, std::int32_t y, void* buffer);
// What pixel_draw_mono does, for drawers that write many pixels without a call each.
inline void pixel_mono_clear(std::uint8_t* buffer, std::int32_t x, std::int32_t y) {
  // Unsigned arithmetic: the address wraps instead of overflowing for absurd coordinates.
  const std::uint32_t byte =
      static_cast<std::uint32_t>(x >> 3) | (static_cast<std::uint32_t>(y) * 32);
  buffer[byte] &= static_cast<std::uint8_t>(~(128u >> (x & 7)));
}
// Whether pixel (x, y), both inside the image, of the 1-bit image `buffer` is background
// (its bit set) rather than ink: what pixel_draw_mono writes, read back.
inline bool pixel_mono_is_background(const std::uint8_t* buffer, std::uint32_t x, std::uint32_t y) {
  return ((buffer[32 * y + x / 8] >> (7 - (x & 7))) & 1) != 0;
}
// Writes the ink's index at byte x | (y * 256) of the ink's buffer; returns 0.
std::int32_t pixel_draw_indexed(std::int32_t x, std::int32_t y, void* ink);

// The 1-bit pen on `buffer`.
inline pixel_pen pixel_pen_mono(std::uint8_t* buffer) {
  return pixel_pen{pixel_draw_mono, buffer};
}
// The 8-bit pen with `ink`; the ink must outlive the pen.
inline pixel_pen pixel_pen_indexed(indexed_ink& ink) {
  return pixel_pen{pixel_draw_indexed, &ink};
}
