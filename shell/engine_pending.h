// TEMPORARY: a stand-in for the script loader that another branch is building. Removed when
// it reaches main.
#pragma once

#include <cstdint>

#include "world/simulation.h"

std::int32_t script_load(simulation& sim, std::uint8_t* text, std::uint32_t length);
