// Where two runs of view bytes first differ, and which view of the view area a byte is in: for
// the messages of tests that compare whole frames.
#pragma once

#include <cstdint>

#include "world/world_block.h"

namespace review {

// The first k where a[k] and b[k] differ, or -1.
inline std::int32_t first_difference(const std::uint8_t* a, const std::uint8_t* b,
                                     std::uint32_t size) {
  for (std::uint32_t k = 0; k < size; ++k)
    if (a[k] != b[k]) return static_cast<std::int32_t>(k);
  return -1;
}

// The view that byte `at` of the view area belongs to.
inline const char* view_name(std::int32_t at) {
  if (at < static_cast<std::int32_t>(brain_buffer_offset)) return "meters";
  if (at < static_cast<std::int32_t>(terrain_buffer_offset)) return "brain";
  if (at < static_cast<std::int32_t>(map_buffer_offset)) return "terrain";
  return "map";
}

}  // namespace review
