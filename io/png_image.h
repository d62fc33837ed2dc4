// PNG pictures for the programs' snapshots, encoded in memory so that the caller writes them
// with disk_file_write (a failed write never damages an older picture).
//   - mono: 1 bit a pixel, rows of (width + 7) / 8 bytes, the most significant bit leftmost,
//     a set bit white and a clear bit black (the layout of the 1-bit view buffers).
//   - indexed: 1 byte a pixel, an index into `colours` (up to 256 entries).
//   - rgb: 3 bytes a pixel, red, green, blue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class png_pixels : std::uint8_t { mono = 0, indexed = 1, rgb = 2 };

struct png_colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

struct png_picture {
  png_pixels kind;
  std::uint32_t width;
  std::uint32_t height;
  const std::uint8_t* pixels;  // rows top first, `stride` bytes apart
  std::size_t stride;
  const png_colour* colours;  // indexed only
  std::uint32_t colour_count;
};

// The PNG file of `picture` into `out` (replacing its content). 0 on success; -1 when the
// picture is malformed or the encoder fails, with `out` emptied.
std::int32_t png_encode(const png_picture& picture, std::vector<std::uint8_t>& out);
