// --script: reads a script from disk and loads it into the running world, or explains in one
// line why it was refused.
#pragma once

#include <cstdint>
#include <string>

#include "world/simulation.h"

// 0 with the script loaded; -1 after one line naming the file and the loader's messages, with
// no script loaded.
std::int32_t script_load_file(simulation& sim, const std::string& path);
