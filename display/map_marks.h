// The marks the beings leave on the Map, kept apart from the Map in squares of 4 x 4 cells.
// The Map's value of a cell is the mark drawn there last, where a being left one, else the
// topography's; so a drawer that reads only the Map's marks can take them from here and the
// topography while the Map itself is still being drawn, or has the weather drawn over it.
//   - a set of marks is made in two passes over the same cells: first where they lie, then
//     what they hold, so that the squares' cells lie packed in square order and a new set
//     writes few cache lines;
//   - what a cell holds is the caller's: the mark's palette index, or a code it turns into one.
#pragma once

#include <cstdint>

constexpr std::uint32_t map_square_count = 64 * 64;

struct map_marks {
  std::uint64_t squares[64];      // bit x of word y set where square (x, y) holds a mark
  std::uint16_t row_first[64];    // the patch of row y's first square that holds one
  std::uint32_t patches;          // squares that hold a mark
  std::uint8_t patch[map_square_count][16];  // in square order, each row by row, 0 for none
};

// The bits set in `bits`. Spelt out because a build for every x86-64 has no popcount
// instruction and calls a library routine for the builtin, which made up most of the cost of
// placing the marks; code built for a processor that has the instruction still gets it.
inline std::uint32_t map_bits_count(std::uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555ull);
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<std::uint32_t>((bits * 0x0101010101010101ull) >> 56);
}

// Whether square (x, y) of 4 x 4 cells, both 0..63, holds a mark.
inline bool map_square_marked(const map_marks& marks, std::uint32_t x, std::uint32_t y) {
  return ((marks.squares[y] >> x) & 1) != 0;
}

// The patch of square (x, y), which holds a mark: its cells are patch[...], row by row.
inline std::uint32_t map_square_patch(const map_marks& marks, std::uint32_t x, std::uint32_t y) {
  const std::uint64_t before = marks.squares[y] & ((std::uint64_t{1} << x) - 1);
  return marks.row_first[y] + map_bits_count(before);
}

// No mark anywhere: the start of a new set.
void map_marks_clear(map_marks& marks);

// First pass: a mark will lie on cell (x, y), both taken mod 256.
void map_marks_place(map_marks& marks, std::int32_t x, std::int32_t y);

// Between the passes: the squares' cells, all 0.
void map_marks_index(map_marks& marks);

// Second pass: cell (x, y), placed, holds `value` (not 0; a later value covers it).
void map_marks_put(map_marks& marks, std::int32_t x, std::int32_t y, std::uint8_t value);

// After the second pass: every value v held becomes values[v] (256 entries; 0 stays 0).
void map_marks_translate(map_marks& marks, const std::uint8_t* values);

// What cell (x, y), both taken mod 256, holds, or 0 for no mark.
std::uint8_t map_mark_at(const map_marks& marks, std::int32_t x, std::int32_t y);
