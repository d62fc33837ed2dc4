// Memory for the engine: the world block and the writers' texts come from block_alloc, and go
// back through block_free. The allocator behind block_alloc is process-wide configuration, not
// simulation state: the heap unless a test sets another before it opens any world.
#pragma once

#include <cstddef>
#include <cstdint>

// The allocation seam: the function block_alloc asks. A test sets one that refuses or counts;
// none restores the process heap. Set it only while no world is being opened or written.
using block_allocator = void* (*)(std::size_t size);
void block_allocator_set(block_allocator allocator);

// Memory from the allocator in force, or none on a refusal (no message).
void* block_alloc(std::size_t size);
// Returns memory to the heap; none is ignored.
void block_free(void* memory);

// Makes a growing text four times larger, keeping its first `keep` bytes: 0, or -1 with the
// text as it was when the larger size passes the 32-bit range or cannot be had (no message).
std::int32_t block_grow(std::uint8_t*& bytes, std::uint32_t& capacity, std::uint32_t keep);

// Copies count bytes; the source comes first, and the two ranges may overlap.
void bytes_copy(const void* from, void* to, std::size_t count);

// Sets length / 4 whole 32-bit words to all ones; a remainder of 1..3 bytes is left as it was.
void bytes_erase(void* address, std::size_t length);
