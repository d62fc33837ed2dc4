/*
 * Encodes a described picture as a PNG in a byte vector. The description is checked first, then
 * libpng writes the header, any palette and the rows in that order, handing its output to a
 * callback that appends to the vector. An error inside libpng jumps back to one recovery point,
 * which frees its structs and reports failure.
 */
#include "io/png_image.h"

#include <png.h>

#include <csetjmp>

namespace {

void bytes_append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given explicitly because with a null flush libpng uses its default, which takes the io pointer
// for a FILE.
void no_flush(png_structp) {}

bool picture_sound(const png_picture& p) {
  if (p.width == 0 || p.height == 0 || p.pixels == nullptr) return false;
  switch (p.kind) {
    case png_pixels::mono:
      return p.stride >= (p.width + 7) / 8;
    case png_pixels::indexed:
      // The upper limit also keeps the palette copy in encode within its 256 entries.
      return p.stride >= p.width && p.colours != nullptr && p.colour_count >= 1 &&
             p.colour_count <= 256;
    case png_pixels::rgb:
      // Widened before multiplying: in 32 bits a width of 1431655766 would give a row length of 2.
      return p.stride >= 3 * static_cast<std::size_t>(p.width);
  }
  return false;
}

// Everything libpng may jump out of lives here, with no C++ object alive across the jump.
bool encode(const png_picture& p, std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Set before the calls below, since libpng reports their errors by jumping here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, bytes_append, no_flush);
  // Fast deflate: a flip-book writes a sheet every few cycles, and the pictures are small anyway.
  png_set_compression_level(png, 1);
  int bit_depth = 8;
  int colour_type = PNG_COLOR_TYPE_RGB;
  if (p.kind == png_pixels::mono) {
    bit_depth = 1;
    colour_type = PNG_COLOR_TYPE_GRAY;
  } else if (p.kind == png_pixels::indexed) {
    colour_type = PNG_COLOR_TYPE_PALETTE;
  }
  png_set_IHDR(png, info, p.width, p.height, bit_depth, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (p.kind == png_pixels::indexed) {
    png_color entries[256];
    for (std::uint32_t i = 0; i < p.colour_count; ++i)
      entries[i] = {p.colours[i].red, p.colours[i].green, p.colours[i].blue};
    // The palette has to be set before png_write_info, which writes it out ahead of the pixel
    // rows.
    png_set_PLTE(png, info, entries, static_cast<int>(p.colour_count));
  }
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < p.height; ++y)
    png_write_row(png, const_cast<png_bytep>(p.pixels + y * p.stride));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::int32_t png_encode(const png_picture& picture, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!picture_sound(picture) || !encode(picture, &out)) {
    // A failure partway through may have appended part of a file already.
    out.clear();
    return -1;
  }
  return 0;
}
