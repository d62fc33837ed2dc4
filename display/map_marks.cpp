#include "display/map_marks.h"

#include <cstring>

void map_marks_clear(map_marks& marks) {
  marks.patches = 0;
  std::memset(marks.squares, 0, sizeof marks.squares);
}

void map_marks_put(map_marks& marks, std::int32_t x, std::int32_t y, std::uint8_t ink) {
  const auto cx = static_cast<std::uint32_t>(x) & 255;
  const auto cy = static_cast<std::uint32_t>(y) & 255;
  const std::uint32_t square = (cx >> 2) + 64 * (cy >> 2);
  if (!map_square_marked(marks, cx >> 2, cy >> 2)) {
    // A square per patch at most, so the patches never run out.
    marks.squares[cy >> 2] |= std::uint64_t{1} << (cx >> 2);
    marks.square_patch[square] = static_cast<std::uint16_t>(marks.patches);
    std::memset(marks.patch[marks.patches], 0, 16);
    ++marks.patches;
  }
  marks.patch[marks.square_patch[square]][(cx & 3) + 4 * (cy & 3)] = ink;
}

std::uint8_t map_mark_at(const map_marks& marks, std::int32_t x, std::int32_t y) {
  const auto cx = static_cast<std::uint32_t>(x) & 255;
  const auto cy = static_cast<std::uint32_t>(y) & 255;
  if (!map_square_marked(marks, cx >> 2, cy >> 2)) return 0;
  return marks.patch[marks.square_patch[(cx >> 2) + 64 * (cy >> 2)]][(cx & 3) + 4 * (cy & 3)];
}
