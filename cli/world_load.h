// --load: reads a saved world from disk into the running world and regrows its island, or
// explains in one line why the file was refused.
#pragma once

#include <cstdint>
#include <string>

#include "world/simulation.h"

// 0 with the world replaced; -1 after one line naming the file, the world as it was.
std::int32_t world_load_file(simulation& sim, const std::string& path);
