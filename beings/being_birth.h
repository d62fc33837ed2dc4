// Creating, naming and removing beings.
#pragma once

#include <cstdint>

#include "beings/being.h"
#include "core/random.h"
#include "core/world.h"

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

// Drops beings with energy 0, keeping the order; survivors keep their brain regions and the
// vacated slots take the ones left over. selected_being ends -1 exactly when none is left.
void beings_remove_dead(world& w);

// Zeroes the whole brain area, all max_beings regions; being records are not touched.
void brains_clear(world& w);

// The name drawn from the being's brain: six characters separated by spaces, and a zero, into
// text (12 bytes); empty for a being outside the table or a brain whose hash is 0 (all zero).
void being_name_text(const world& w, const being* b, char text[12]);
