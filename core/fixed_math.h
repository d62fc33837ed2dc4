// Integer trigonometry, hashing and roots. Headings are bytes, 256 to the full turn; heading f
// points along (sine_table[(f + 64) & 255], sine_table[f]): 0 east (+x), 64 south (+y).
#pragma once

#include <cstddef>
#include <cstdint>

// floor(26880 * sin(2 pi i / 256)) for i in 0..255.
extern const std::int32_t sine_table[256];

// The x and y components of a heading, at the table's amplitude.
inline std::int32_t heading_x(std::uint32_t facing) {
  return sine_table[(facing + 64) & 255];
}
inline std::int32_t heading_y(std::uint32_t facing) {
  return sine_table[facing & 255];
}

// A 31-bit mixing hash of a byte string; never negative; 0 for no bytes.
std::int32_t text_hash(const std::uint8_t* bytes, std::size_t length);

// -1 for none, 0 for "", otherwise text_hash of the bytes before the terminator.
std::int32_t string_hash(const char* text);

// Newton's integer root with a 16-bit estimate: floor(sqrt(n)) for n up to 2 * 65535, except
// that n = k * k - 1 gives k.
std::uint16_t isqrt16(std::uint32_t n);

// Refines heading `start` toward the vector (vx, vy) with the steps 16, 16, 8, 4, 2, 1 from
// index first_step on; only a strictly better dot product moves it. first_step >= 6: unchanged.
std::uint8_t facing_toward(std::int32_t vx, std::int32_t vy, std::uint8_t start,
                           std::uint32_t first_step);
