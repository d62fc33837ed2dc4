// Reads a PNG file back for the tests: its header values, its palette and its pixels as
// stored (1-bit rows packed, indexed bytes or RGB triples).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ok turns true only after the whole file has been read. When it is false, the other fields may be
// empty or partly filled.
struct png_read_result {
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<std::uint8_t>> rows;
};

inline png_read_result png_read_file(const std::string& path) {
  png_read_result result;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back to this point, so this
  // branch frees the reader and closes the file for every failing call below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    result.ok = false;
    return result;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  result.bit_depth = png_get_bit_depth(png, info);
  result.colour_type = png_get_color_type(png, info);
  png_colorp entries = nullptr;
  int count = 0;
  // The entries belong to libpng's info struct, so they are copied before it is destroyed. Without
  // a palette the vector stays empty.
  if (png_get_PLTE(png, info, &entries, &count) != 0)
    result.palette.assign(entries, entries + count);
  // No conversions are requested, so this is the stored row size: 10 pixels take 2 bytes at 1 bit
  // each and 30 as 8-bit RGB.
  const png_size_t row_bytes = png_get_rowbytes(png, info);
  result.rows.assign(result.height, std::vector<std::uint8_t>(row_bytes));
  for (std::uint32_t y = 0; y < result.height; ++y)
    png_read_row(png, result.rows[y].data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  result.ok = true;
  return result;
}
