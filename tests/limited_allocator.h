// An allocator for the block_alloc seam (core/block_memory.h) that records every request and
// refuses those above a limit, so a test can make the heap say no at a chosen size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace limited_allocation {

inline std::size_t refuse_above = SIZE_MAX;  // requests larger than this are refused
inline std::vector<std::size_t> requests;    // every request, in order

// Grants everything again and forgets the requests.
inline void reset() {
  refuse_above = SIZE_MAX;
  requests.clear();
}

}  // namespace limited_allocation

inline void* limited_allocator(std::size_t size) {
  limited_allocation::requests.push_back(size);
  return size > limited_allocation::refuse_above ? nullptr : std::malloc(size);
}
