// Filling a world with first-generation beings: the one loop that the world open, the runner's
// bench and the benchmarks share, so equal seeds fill equal tables everywhere.
#pragma once

#include <cstdint>

#include "beings/world_record.h"
#include "core/random.h"

// Gives birth to first-generation beings, each from the next draw of `fill`, until
// number_beings reaches `wanted` or the table refuses a birth (it never fills the last slot).
// The number of beings then.
std::uint32_t first_generation_fill(world& w, random_seed& fill, std::uint32_t wanted);
