/*
 * Copies a path between quotes one byte at a time; a newline, for example, comes out as \x0a.
 */
#include "io/path_quote.h"

#include <cstdio>

std::string path_quote(const std::string& path) {
  std::string quoted = "'";
  // Unsigned, so bytes from 128 up pass through instead of comparing as negative.
  for (unsigned char c : path) {
    if (c < 32 || c == 127) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "'";
}
