#include "files/text_reader.h"

namespace {

bool byte_is_white(std::uint8_t c) {
  return c == 32 || (c >= 9 && c <= 13);
}

}  // namespace

void text_strip(text_reader& reader) {
  std::uint8_t* text = reader.bytes;
  const std::uint32_t size = reader.size;
  std::uint32_t r = 0;
  std::uint32_t w = 0;  // never passes r, so the text can be rewritten where it lies
  while (r < size) {
    const std::uint8_t c = text[r++];
    if (c == '/' && r < size) {
      const std::uint8_t d = text[r++];
      if (d == '*') {
        // the star of the opener is not taken as the start of a closer: "/*/" stays open
        std::uint8_t previous = 0;
        while (r < size) {
          const std::uint8_t e = text[r++];
          if (previous == '*' && e == '/') break;
          previous = e;
        }
      } else {
        text[w++] = '/';
        // d is not looked at again: after "//" a star opens nothing
        if (!byte_is_white(d)) text[w++] = d;
      }
    } else if (!byte_is_white(c)) {
      text[w++] = c;
    }
  }
  reader.size = w;
}

std::uint8_t reader_next_byte(text_reader& reader) {
  if (reader.position >= reader.size) return 0;
  return reader.bytes[reader.position++];
}
