/*
 * Encodes small pictures held in memory as PNG, writes the bytes to a temporary folder and reads
 * them back with a separate reader, comparing size, colour type, palette and rows. One output
 * vector serves several encodes, so each call has to replace what the last one left. Malformed
 * descriptions must fail and leave that vector empty.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "io/disk_file.h"
#include "io/png_image.h"
#include "png_read.h"
#include "temp_directory.h"

namespace {

// A failed write is recorded but the path is still returned, so the caller's check of read.ok is
// what stops the test. The name is the same on every call: read one picture before writing the
// next.
std::string written(const temp_directory& dir, const std::vector<std::uint8_t>& bytes) {
  const std::string path = (dir.path / "picture.png").string();
  disk_problem problem;
  EXPECT_EQ(disk_file_write(path.c_str(), bytes.data(), bytes.size(), problem), 0);
  return path;
}

TEST(PngEncode, EachKindReadsBackAsStored) {
  temp_directory dir;
  // 1-bit: 12 x 3, rows of 2 bytes.
  const std::uint8_t mono[] = {0xF0, 0x0F, 0x81, 0xFF, 0x00, 0x30};
  std::vector<std::uint8_t> out;
  ASSERT_EQ(png_encode({png_pixels::mono, 12, 3, mono, 2, nullptr, 0}, out), 0);
  png_read_result read = png_read_file(written(dir, out));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.width, 12u);
  EXPECT_EQ(read.bit_depth, 1);
  EXPECT_EQ(read.colour_type, PNG_COLOR_TYPE_GRAY);
  // The low four bits of the second byte are padding, so 0x0F in row 0 compares as 0x00.
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(read.rows[y][0], mono[2 * y]) << y;
    EXPECT_EQ(read.rows[y][1] & 0xF0, mono[2 * y + 1] & 0xF0) << y;  // the 12 pixels only
  }

  // Indexed: 3 x 2 with a stride wider than the row, three colours.
  const std::uint8_t indexed[] = {0, 1, 2, 99, 2, 2, 1, 99};
  // The value 99 lies outside these three colours and only fills the stride. Row 1 starts at byte
  // 4 and must read back as 2, 2, 1.
  const png_colour colours[] = {{1, 2, 3}, {250, 0, 7}, {9, 9, 9}};
  ASSERT_EQ(png_encode({png_pixels::indexed, 3, 2, indexed, 4, colours, 3}, out), 0);
  read = png_read_file(written(dir, out));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(read.palette.size(), 3u);
  EXPECT_EQ(read.palette[1].red, 250);
  EXPECT_EQ(read.palette[1].blue, 7);
  EXPECT_EQ(read.rows[1], (std::vector<std::uint8_t>{2, 2, 1}));

  const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
  ASSERT_EQ(png_encode({png_pixels::rgb, 2, 1, rgb, 6, nullptr, 0}, out), 0);
  read = png_read_file(written(dir, out));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.colour_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(read.rows[0], (std::vector<std::uint8_t>(rgb, rgb + 6)));
}

TEST(PngEncode, MalformedPicturesAreRefused) {
  const std::uint8_t pixels[16] = {};
  const png_colour colour = {0, 0, 0};
  std::vector<std::uint8_t> out = {1, 2, 3};
  // In order: no width; 9 one-bit pixels in a 1-byte stride, where 2 are needed; no palette; a
  // palette of zero colours; a stride of 5 for two RGB pixels, which take 6; no pixels.
  for (const png_picture& p : {png_picture{png_pixels::mono, 0, 1, pixels, 1, nullptr, 0},
                               png_picture{png_pixels::mono, 9, 1, pixels, 1, nullptr, 0},
                               png_picture{png_pixels::indexed, 2, 2, pixels, 2, nullptr, 0},
                               png_picture{png_pixels::indexed, 2, 2, pixels, 2, &colour, 0},
                               png_picture{png_pixels::rgb, 2, 2, pixels, 5, nullptr, 0},
                               png_picture{png_pixels::rgb, 2, 2, nullptr, 6, nullptr, 0}}) {
    EXPECT_EQ(png_encode(p, out), -1);
    EXPECT_TRUE(out.empty());
    // Filled again so that the next refusal has something to clear.
    out = {1};
  }
}

}  // namespace
