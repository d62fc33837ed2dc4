// An allocator for the block_alloc seam (core/block_memory.h) that records every request and
// refuses those above a limit, so a test can make the heap say no at a chosen size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

// Failure injection: refuses exactly the request numbered refuse_at (from 0) and grants the
// rest, so a test can make each allocation of an operation fail in turn.
namespace refusing {
inline std::uint32_t requests = 0;            // requests since the last reset
inline std::uint32_t refuse_at = UINT32_MAX;  // the request (from 0) that is refused
}  // namespace refusing

inline void* nth_refusing_allocator(std::size_t size) {
  const std::uint32_t n = refusing::requests++;
  return n == refusing::refuse_at ? nullptr : std::malloc(size);
}

// True when the process holds no leaked memory so far; always true outside the sanitizer build.
inline bool nothing_leaked() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}
