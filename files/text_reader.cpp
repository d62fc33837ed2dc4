#include "files/text_reader.h"

namespace {

bool byte_is_white(std::uint8_t c) {
  return c == 32 || (c >= 9 && c <= 13);
}

// The one definition of stripping: calls keep(byte, index in the text) for every byte that
// stays, in order, until keep returns false. The bytes are only read, and each before any
// byte at or after its index is kept, so keep may write the result over the text itself.
template <typename keep_function>
void strip_walk(const std::uint8_t* text, std::uint32_t size, keep_function keep) {
  std::uint32_t r = 0;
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
        if (!keep(static_cast<std::uint8_t>('/'), r - 2)) return;
        // d is not looked at again: after "//" a star opens nothing
        if (!byte_is_white(d) && !keep(d, r - 1)) return;
      }
    } else if (!byte_is_white(c)) {
      if (!keep(c, r - 1)) return;
    }
  }
}

}  // namespace

void text_strip(text_reader& reader) {
  std::uint8_t* text = reader.bytes;
  std::uint32_t w = 0;  // never passes the index read, so the text is rewritten where it lies
  strip_walk(text, reader.size, [text, &w](std::uint8_t c, std::uint32_t) {
    text[w++] = c;
    return true;
  });
  reader.size = w;
}

std::uint8_t reader_next_byte(text_reader& reader) {
  if (reader.position >= reader.size) return 0;
  return reader.bytes[reader.position++];
}

text_place text_strip_place(const std::uint8_t* text, std::uint32_t size, std::uint32_t stripped) {
  // Where the stripped byte came from; past the last one, the end of the text.
  std::uint32_t origin = size;
  std::uint32_t kept = 0;
  strip_walk(text, size, [&](std::uint8_t, std::uint32_t index) {
    if (kept == stripped) {
      origin = index;
      return false;
    }
    kept += 1;
    return true;
  });
  text_place place = {1, 1};
  for (std::uint32_t i = 0; i < origin; ++i) {
    if (text[i] == '\n') {
      place.line += 1;
      place.column = 1;
    } else {
      place.column += 1;
    }
  }
  return place;
}
