// Loading a script into a simulation: the text of a script file, handed over by a program.
#pragma once

#include <cstdint>

#include "world/simulation.h"

// Strips white space and comments from the text in place, compiles it and makes it the loaded
// script, replacing any; a new run log opens for its first run. No text: "No file allocated
// *"; length 0: "No file presented" (both keep the loaded script). A text that does not
// compile leaves none loaded. 0 or -1.
std::int32_t script_load(simulation& sim, std::uint8_t* text, std::uint32_t length);
