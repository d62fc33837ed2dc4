// Figures over the whole being table, as the programs report them.
#pragma once

#include <cstdint>

#include "beings/world_record.h"

// How many of the world's beings are female; the rest of number_beings are male.
std::uint32_t beings_female_count(const world& w);
