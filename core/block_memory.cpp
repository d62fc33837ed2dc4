#include "core/block_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

void* heap_allocate(std::size_t size) {
  return std::malloc(size);
}

// Atomic so that worlds opening on several threads read the seam without a data race.
std::atomic<block_allocator> current_allocator{heap_allocate};

}  // namespace

void block_allocator_set(block_allocator allocator) {
  current_allocator.store(allocator != nullptr ? allocator : heap_allocate);
}

void* block_alloc(std::size_t size) {
  return current_allocator.load()(size);
}

void block_free(void* memory) {
  std::free(memory);
}

std::int32_t block_grow(std::uint8_t*& bytes, std::uint32_t& capacity, std::uint32_t keep) {
  // a capacity past a quarter of the 32-bit range cannot grow: the size would wrap
  const std::uint64_t grown = static_cast<std::uint64_t>(capacity) * 4;
  std::uint8_t* larger =
      grown > UINT32_MAX ? nullptr : static_cast<std::uint8_t*>(block_alloc(grown));
  if (larger == nullptr) return -1;
  bytes_copy(bytes, larger, keep);
  block_free(bytes);
  bytes = larger;
  capacity = static_cast<std::uint32_t>(grown);
  return 0;
}

void bytes_copy(const void* from, void* to, std::size_t count) {
  std::memmove(to, from, count);
}

void bytes_erase(void* address, std::size_t length) {
  std::memset(address, 0xFF, length / 4 * 4);
}
