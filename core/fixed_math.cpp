/*
 * Holds the sine table and integer routines for hashing, square roots and turning a heading toward
 * a vector. string_hash measures its text and hands the bytes to text_hash. facing_toward reads
 * the table through heading_x and heading_y. No routine keeps state between calls, so equal
 * arguments give equal results.
 */
#include "core/fixed_math.h"

// floor(26880 * sin(2 pi i / 256)), written out so that no floating point enters the engine.
// clang-format off
const std::int32_t sine_table[256] = {
    0, 659, 1318, 1977, 2634, 3290, 3944, 4595,
    5244, 5889, 6531, 7169, 7802, 8431, 9055, 9673,
    10286, 10892, 11492, 12085, 12671, 13249, 13819, 14380,
    14933, 15477, 16012, 16537, 17052, 17557, 18051, 18534,
    19007, 19467, 19916, 20353, 20778, 21190, 21590, 21976,
    22349, 22709, 23055, 23387, 23706, 24009, 24299, 24573,
    24833, 25078, 25308, 25523, 25722, 25906, 26074, 26226,
    26363, 26484, 26589, 26677, 26750, 26807, 26847, 26871,
    26880, 26871, 26847, 26807, 26750, 26677, 26589, 26484,
    26363, 26226, 26074, 25906, 25722, 25523, 25308, 25078,
    24833, 24573, 24299, 24009, 23706, 23387, 23055, 22709,
    22349, 21976, 21590, 21190, 20778, 20353, 19916, 19467,
    19007, 18534, 18051, 17557, 17052, 16537, 16012, 15477,
    14933, 14380, 13819, 13249, 12671, 12085, 11492, 10892,
    10286, 9673, 9055, 8431, 7802, 7169, 6531, 5889,
    5244, 4595, 3944, 3290, 2634, 1977, 1318, 659,
    0, -660, -1319, -1978, -2635, -3291, -3945, -4596,
    -5245, -5890, -6532, -7170, -7803, -8432, -9056, -9674,
    -10287, -10893, -11493, -12086, -12672, -13250, -13820, -14381,
    -14934, -15478, -16013, -16538, -17053, -17558, -18052, -18535,
    -19008, -19468, -19917, -20354, -20779, -21191, -21591, -21977,
    -22350, -22710, -23056, -23388, -23707, -24010, -24300, -24574,
    -24834, -25079, -25309, -25524, -25723, -25907, -26075, -26227,
    -26364, -26485, -26590, -26678, -26751, -26808, -26848, -26872,
    -26880, -26872, -26848, -26808, -26751, -26678, -26590, -26485,
    -26364, -26227, -26075, -25907, -25723, -25524, -25309, -25079,
    -24834, -24574, -24300, -24010, -23707, -23388, -23056, -22710,
    -22350, -21977, -21591, -21191, -20779, -20354, -19917, -19468,
    -19008, -18535, -18052, -17558, -17053, -16538, -16013, -15478,
    -14934, -14381, -13820, -13250, -12672, -12086, -11493, -10893,
    -10287, -9674, -9056, -8432, -7803, -7170, -6532, -5890,
    -5245, -4596, -3945, -3291, -2635, -1978, -1319, -660,
};
// clang-format on

std::int32_t text_hash(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // A byte adds at most 255 * 341 = 86955, so bit 31 stays clear and the rotations below lose
    // nothing. The single byte 1 gives 341, which is odd, and 341 << 12 = 1396736.
    h ^= static_cast<std::uint32_t>(bytes[i]) * 341u;
    // rotate the 31-bit value: 12 places when odd, 5 when even
    if (h & 1)
      h = ((h << 12) & 0x7FFFFFFFu) | (h >> 19);
    else
      h = ((h << 5) & 0x7FFFFFFFu) | (h >> 26);
  }
  return static_cast<std::int32_t>(h);
}

std::int32_t string_hash(const char* text) {
  // No hash is negative, so -1 cannot be mistaken for the hash of a text.
  if (text == nullptr) return -1;
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return text_hash(reinterpret_cast<const std::uint8_t*>(text), length);
}

std::uint16_t isqrt16(std::uint32_t n) {
  // n = k*k - 1 alternates between k - 1 and k; the counter breaks that loop and n + 1 is a
  // perfect square. Each nesting level adds one, so the recursion is at most one deep.
  std::uint16_t estimate = 1;
  std::uint16_t previous = 0;
  std::uint32_t steps = 0;
  while (estimate != previous) {
    // For n = 3 the estimate swings between 1 and 2 without settling; after 256 steps the call
    // with 4 settles at 2.
    if (steps == 256) return isqrt16(n + 1);
    ++steps;
    previous = estimate;
    // Reached for n = 0, where the first average is 0; returning here avoids dividing by it.
    if (estimate == 0) return 0;
    // The first average is (1 + n) / 2, so n = 131070 gives 65535, the largest value the 16-bit
    // estimate can hold.
    estimate = static_cast<std::uint16_t>((estimate + n / estimate) / 2);
  }
  return estimate;
}

std::uint8_t facing_toward(std::int32_t vx, std::int32_t vy, std::uint8_t start,
                           std::uint32_t first_step) {
  // The steps add up to 47, the farthest one call can turn. From heading 0 toward (0, 1), whose
  // heading is 64, the search goes 16, 32, 40, 44, 46 and stops at 47.
  static constexpr std::uint8_t steps[6] = {16, 16, 8, 4, 2, 1};
  auto score = [vx, vy](std::uint32_t h) {
    // The shift cuts the amplitude from 26880 to 840, so the sum fits 32 signed bits while |vx| +
    // |vy| stays below about 2.5 million. Unsigned products wrap beyond that instead of
    // overflowing.
    std::uint32_t along_x =
        static_cast<std::uint32_t>(vx) * static_cast<std::uint32_t>(heading_x(h) >> 5);
    std::uint32_t along_y =
        static_cast<std::uint32_t>(vy) * static_cast<std::uint32_t>(heading_y(h) >> 5);
    return static_cast<std::int32_t>(along_x + along_y);
  };
  std::uint8_t facing = start;
  std::int32_t best = score(facing);
  for (std::uint32_t index = first_step; index < 6; ++index) {
    // The casts wrap around the full turn: 250 + 16 becomes 10.
    std::uint8_t forward = static_cast<std::uint8_t>(facing + steps[index]);
    std::uint8_t backward = static_cast<std::uint8_t>(facing - steps[index]);
    // Backward is tried only when forward is no better. A tie moves nothing, so the vector (0, 0)
    // returns start.
    if (std::int32_t s = score(forward); s > best) {
      facing = forward;
      best = s;
    } else if (std::int32_t t = score(backward); t > best) {
      facing = backward;
      best = t;
    }
  }
  return facing;
}
