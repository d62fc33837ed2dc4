// --script: reads a script from disk and loads it into the running world, or explains in one
// line why it was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "world/simulation.h"

// A script is a few kilobytes of text; a file near this size is something else.
constexpr std::size_t script_file_limit = 16u << 20;

// 0 with the script loaded; -1 after one line naming the file and the loader's messages, with
// no script loaded.
std::int32_t script_load_file(simulation& sim, const std::string& path);
