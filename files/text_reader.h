// Reading loaded text byte by byte. The reader borrows the bytes of its caller; stripping
// rewrites them in place and only ever shortens the text.
#pragma once

#include <cstdint>

struct text_reader {
  std::uint32_t size;      // bytes of text
  std::uint32_t position;  // next byte to read, 0..size
  std::uint8_t* bytes;     // not owned
};

// Removes white space (bytes 9..13 and 32) and comments between /* and */ in place and sets
// size to the new length. A comment left open runs to the end of the text.
void text_strip(text_reader& reader);

// The next byte, advancing position; 0 once position has reached size (then it stays).
std::uint8_t reader_next_byte(text_reader& reader);

// A place in a text as an editor shows it: line and column from 1, a column counting bytes.
struct text_place {
  std::uint32_t line;
  std::uint32_t column;
};

// The place in the text before stripping (text, size) of the byte that text_strip puts at
// offset `stripped`; an offset at or past the stripped end gives the place of the text's end.
text_place text_strip_place(const std::uint8_t* text, std::uint32_t size, std::uint32_t stripped);
