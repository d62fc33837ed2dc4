// Where a world or a script comes from: a file, or the text itself.
//   - bytes or bytearray: the text;
//   - an os.PathLike (pathlib.Path): a file, read whole through io/;
//   - str: the text when it holds a "{" (every saved world and script does), else a path.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

struct text_source {
  std::vector<std::uint8_t> bytes;
  std::string label;  // for messages: the quoted path, or "the text"
};

// The source's bytes; a file that cannot be read raises VeldmoorError naming it, an argument of
// another kind TypeError. Files longer than limit bytes are refused.
text_source text_source_read(const pybind11::object& source, std::size_t limit);

// The path an os.PathLike or str names; TypeError for anything else.
std::string path_from(const pybind11::object& path);
