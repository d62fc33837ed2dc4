// Writes an island's heights as a binary greyscale PGM (P5, 256 x 256, row by row), so a test
// or a developer can look at what a generator grows.
#pragma once

#include <cstdio>
#include <filesystem>

#include "land/landscape.h"

// True when the whole picture was written.
inline bool island_write_pgm(const std::filesystem::path& path, const landscape& land) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fprintf(file, "P5\n%u %u\n255\n", map_side, map_side) > 0 &&
                 std::fwrite(landscape_topography(land), 1, map_cells, file) == map_cells;
  return std::fclose(file) == 0 && written;
}
