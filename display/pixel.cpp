/*
 * Gives an image's row count and the pens' per-pixel operations, which recover their target from
 * an untyped context.
 */
#include "display/pixel.h"

std::uint32_t image_kind_rows(image_kind kind) {
  return kind == image_kind::mono_meters ? 50 : 256;
}

std::int32_t pixel_draw_mono(std::int32_t x, std::int32_t y, void* buffer) {
  pixel_mono_clear(static_cast<std::uint8_t*>(buffer), x, y);
  return 0;
}

std::int32_t pixel_draw_indexed(std::int32_t x, std::int32_t y, void* ink) {
  indexed_ink& target = *static_cast<indexed_ink*>(ink);
  // OR equals a sum only while x is 0..255: (3, 2) gives 3 | 512 = 515.
  const std::uint32_t byte = static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) * 256);
  target.buffer[byte] = target.index;
  return 0;
}
