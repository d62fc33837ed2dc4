// The world most benchmarks time: the island of seed 4242 filled to a number of beings by
// first-generation births, its first being selected.
#pragma once

#include <cstdint>

#include "world/world_open.h"

// Opens the island into `sim` and fills it to `beings`; none on success, else what failed
// (the world is then released).
const char* bench_world_open(simulation& sim, std::uint32_t beings);
