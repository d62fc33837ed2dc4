/*
 * Advances a two-word shift register with feedback: the second word moves down and is returned.
 */
#include "core/random.h"

std::uint16_t random_next(random_seed& seed) {
  std::uint16_t a = seed.w[0];
  std::uint16_t b = seed.w[1];
  // From two zero words the step below would yield zeros for ever.
  if (a == 0 && b == 0) {
    a = 38386;
    b = 19883;
  }
  std::uint16_t next = static_cast<std::uint16_t>(b ^ (a >> 1));
  if (a & 1) next = static_cast<std::uint16_t>(next ^ 0xD028);
  seed.w[0] = b;
  seed.w[1] = next;
  return b;
}
