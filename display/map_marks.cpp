/*
 * Keeps a sparse 256 x 256 grid of byte marks: a bitmap says which 4 x 4 squares exist, and a
 * running count per row turns a square into the index of its packed patch. Clear, place, index and
 * put must run in that order. Placing a new square after indexing would shift the patch numbers of
 * those behind it.
 */
#include "display/map_marks.h"

#include <cstring>

void map_marks_clear(map_marks& marks) {
  std::memset(marks.squares, 0, sizeof marks.squares);
  marks.patches = 0;
}

void map_marks_place(map_marks& marks, std::int32_t x, std::int32_t y) {
  const auto cx = static_cast<std::uint32_t>(x) & 255;
  const auto cy = static_cast<std::uint32_t>(y) & 255;
  // Cell (9, 6) sets bit 2 of word 1; placing a square again changes nothing.
  marks.squares[cy >> 2] |= std::uint64_t{1} << (cx >> 2);
}

void map_marks_index(map_marks& marks) {
  std::uint32_t first = 0;
  for (std::uint32_t y = 0; y < 64; ++y) {
    marks.row_first[y] = static_cast<std::uint16_t>(first);
    first += map_bits_count(marks.squares[y]);
  }
  marks.patches = first;
  // Clears just the patches in use, since an earlier set's bytes would read as marks.
  std::memset(marks.patch, 0, std::size_t{first} * 16);
}

void map_marks_put(map_marks& marks, std::int32_t x, std::int32_t y, std::uint8_t value) {
  const auto cx = static_cast<std::uint32_t>(x) & 255;
  const auto cy = static_cast<std::uint32_t>(y) & 255;
  // A cell that was not placed has no patch of its own; writing it would land in another's.
  if (!map_square_marked(marks, cx >> 2, cy >> 2)) return;
  marks.patch[map_square_patch(marks, cx >> 2, cy >> 2)][(cx & 3) + 4 * (cy & 3)] = value;
}

void map_marks_translate(map_marks& marks, const std::uint8_t* values) {
  std::uint8_t* cell = marks.patch[0];
  for (std::uint32_t n = 0; n < marks.patches * 16; ++n) {
    if (cell[n] != 0) cell[n] = values[cell[n]];
  }
}

std::uint8_t map_mark_at(const map_marks& marks, std::int32_t x, std::int32_t y) {
  const auto cx = static_cast<std::uint32_t>(x) & 255;
  const auto cy = static_cast<std::uint32_t>(y) & 255;
  if (!map_square_marked(marks, cx >> 2, cy >> 2)) return 0;
  return marks.patch[map_square_patch(marks, cx >> 2, cy >> 2)][(cx & 3) + 4 * (cy & 3)];
}
