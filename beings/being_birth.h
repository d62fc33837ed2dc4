// Creating beings: the first generation, children, and the genetics they share.
#pragma once

#include <cstdint>

#include "beings/being.h"
#include "beings/world_record.h"
#include "core/random.h"

// A being with no parents in slot number_beings, placed at random on land.
// Does nothing at all when number_beings + 1 >= max_beings.
void being_birth_first_generation(world& w, std::uint16_t seed_word);

// The child of the being in slot `mother` and a father with genome `father_genome`.
// Does nothing at all (no draw, not even the mother's) when number_beings + 1 >= max_beings.
void being_birth_child(world& w, std::uint32_t mother, std::uint16_t father_genome);

// The child's genome from both parents, gene by gene; advances `seed`.
std::uint16_t genetics_mix(std::uint16_t mother_genome, std::uint16_t father_genome,
                           random_seed& seed);

// The allele (0 or 1) a parent with this 2-bit gene passes on; advances `seed` when it draws.
std::uint16_t gene_inherit(std::uint32_t gene, random_seed& seed);
