/*
 * Replaces the global operator new and delete so that each request for memory raises one
 * process-wide atomic counter before it goes to the C heap. The replaced forms of new share two
 * helpers, plain and aligned, which throw when the heap gives nothing, while counting_seam counts
 * into the same total. Frees are not counted, so the difference between two readings is a number
 * of requests, not of live blocks.
 */
#include "soak/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> allocations{0};

void* heap_take(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would pass for a failure here, so zero bytes become one.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* heap_take_aligned(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t alignment = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment for aligned_alloc: 40 bytes at 32 give 71 / 32 * 32 =
  // 64.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* memory = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded))
    return memory;
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t allocation_count() {
  return allocations.load(std::memory_order_relaxed);
}

void* counting_seam(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // Unlike operator new, this hands a null from malloc back to the caller.
  return std::malloc(size);
}

// The plain and aligned forms; the array and nothrow forms of the library come through them.
void* operator new(std::size_t size) {
  return heap_take(size);
}
void* operator new[](std::size_t size) {
  return heap_take(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return heap_take_aligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return heap_take_aligned(size, align);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
