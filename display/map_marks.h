// The marks the beings leave on the Map (palette indices 253 and above), kept apart from the
// Map in squares of 4 x 4 cells. The Map's value of a cell is the mark drawn there last, where
// a being left one, else the topography's; so a drawer that reads only the Map's marks can take
// them from here and the topography while the Map itself is still being drawn, or has the
// weather drawn over it.
#pragma once

#include <cstdint>

constexpr std::uint32_t map_square_count = 64 * 64;

struct map_marks {
  std::uint32_t patches;  // squares that hold a mark
  // Bit x of word y set where square (x, y) holds a mark; only then is its patch number
  // meaningful, so that a new set of marks clears 512 bytes rather than the numbers.
  std::uint64_t squares[64];
  std::uint16_t square_patch[map_square_count];  // of square x + 64 y
  std::uint8_t patch[map_square_count][16];      // the square's cells row by row, 0 for none
};

// Whether square (x, y) of 4 x 4 cells, both 0..63, holds a mark.
inline bool map_square_marked(const map_marks& marks, std::uint32_t x, std::uint32_t y) {
  return ((marks.squares[y] >> x) & 1) != 0;
}

// No mark anywhere.
void map_marks_clear(map_marks& marks);

// Marks cell (x, y), both taken mod 256, with `ink` (253..255; a later mark covers it).
void map_marks_put(map_marks& marks, std::int32_t x, std::int32_t y, std::uint8_t ink);

// The mark on cell (x, y), both taken mod 256, or 0 for none.
std::uint8_t map_mark_at(const map_marks& marks, std::int32_t x, std::int32_t y);
