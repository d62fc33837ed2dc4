// Counting every allocation of the soak binary: operator new is replaced for the whole process
// (allocation_count.cpp, a file of its own so that no caller inlines the replacement), and the
// engine's block seam can be pointed at counting_seam.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocations so far: operator new in every form, and counting_seam.
std::uint64_t allocation_count();

// A block_allocator (core/block_memory.h) that counts, then takes the memory from the heap.
void* counting_seam(std::size_t size);
