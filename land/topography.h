// Island generation.
#pragma once

#include <cstdint>

#include "land/landscape.h"

// Regrows the topography from the generator words (read, not changed); with reset set, first
// sets time, date and century to 0. scratch: 65536 bytes whose contents are lost.
void topography_generate(landscape& land, bool reset, std::uint8_t* scratch);
