// The being table after a cycle's deaths.
#pragma once

#include <cstdint>

#include "beings/world_record.h"

// Drops beings with energy 0, keeping the order; survivors keep their brain regions and the
// vacated slots take the ones left over. selected_being ends -1 exactly when none is left.
// The number of beings dropped.
std::uint32_t beings_remove_dead(world& w);
