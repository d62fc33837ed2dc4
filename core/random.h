// Random numbers: every owner of random choices (the land generator, the world open, each
// being, each birth) keeps its own two-word seed, so equal seeds replay equal worlds. There is
// no global random state.
#pragma once

#include <cstdint>

// Two 16-bit words, w[0] then w[1]. Stored inside the records that own it and saved with them,
// so the word order is part of the saved-world format.
struct random_seed {
  std::uint16_t w[2];
};
static_assert(sizeof(random_seed) == 4);

// Advances the seed and returns the new w[0]. A zero state is replaced by (38386, 19883) first.
std::uint16_t random_next(random_seed& seed);
