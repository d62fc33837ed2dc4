#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "display/map_marks.h"

namespace {

// The count of set bits, one bit at a time.
std::uint32_t bits_counted_slowly(std::uint64_t bits) {
  std::uint32_t count = 0;
  for (std::uint32_t b = 0; b < 64; ++b) count += static_cast<std::uint32_t>((bits >> b) & 1);
  return count;
}

TEST(MapMarks, BitsCountOfEveryPattern) {
  const std::uint64_t patterns[] = {0,
                                    1,
                                    std::uint64_t{1} << 63,
                                    ~std::uint64_t{0},
                                    0x5555555555555555ull,
                                    0xAAAAAAAAAAAAAAAAull,
                                    0x8000000000000001ull,
                                    0x00FF00FF00FF00FFull,
                                    0x0123456789ABCDEFull,
                                    0xFFFFFFFF00000000ull,
                                    0x7FFFFFFFFFFFFFFFull};
  for (const std::uint64_t bits : patterns)
    EXPECT_EQ(map_bits_count(bits), bits_counted_slowly(bits)) << std::hex << bits;
  // Every run of set bits from bit 0 and from the top.
  for (std::uint32_t n = 0; n < 64; ++n) {
    const std::uint64_t low = (std::uint64_t{1} << n) - 1;
    EXPECT_EQ(map_bits_count(low), n);
    EXPECT_EQ(map_bits_count(~low), 64 - n);
  }
}

// Rows with every square marked, and squares on both sides of the wrap: each cell keeps its own
// value, so no two squares were given the same patch.
TEST(MapMarks, EverySquareOfFullRowsKeepsItsOwnCells) {
  auto marks = std::make_unique<map_marks>();
  map_marks_clear(*marks);
  const std::int32_t rows[] = {0, 1, 62, 63};
  for (const std::int32_t square_row : rows)
    for (std::int32_t x = 0; x < 256; ++x) map_marks_place(*marks, x, 4 * square_row + 3);
  map_marks_place(*marks, 255, 130);
  map_marks_place(*marks, -1, 130 + 256);  // the same cell, wrapped
  map_marks_index(*marks);
  EXPECT_EQ(marks->patches, 4u * 64 + 1);
  const auto value = [](std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 250);
  };
  for (const std::int32_t square_row : rows)
    for (std::int32_t x = 0; x < 256; ++x)
      map_marks_put(*marks, x, 4 * square_row + 3, value(x, 4 * square_row + 3));
  map_marks_put(*marks, 255, 130, value(255, 130));
  for (const std::int32_t square_row : rows) {
    for (std::int32_t x = 0; x < 256; ++x) {
      const std::int32_t y = 4 * square_row + 3;
      ASSERT_EQ(map_mark_at(*marks, x, y), value(x, y)) << x << ", " << y;
      // The square's other rows were placed with it but hold nothing.
      EXPECT_EQ(map_mark_at(*marks, x, y - 1), 0) << x << ", " << y - 1;
    }
  }
  EXPECT_EQ(map_mark_at(*marks, -1, 130), value(255, 130));
  EXPECT_EQ(map_mark_at(*marks, 254, 130), 0);
  EXPECT_EQ(map_mark_at(*marks, 128, 128), 0);
}

}  // namespace
