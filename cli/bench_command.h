// `veldmoor-cli bench`: being-cycles per second of the whole world cycle. The table is filled
// with first-generation births up to the asked number, then that many cycles are timed; a
// fixed seed makes every measurement run the same world.
#pragma once

#include "cli/arguments.h"

// Prints one line per population measured; the exit status.
int bench_command(const bench_options& options);
