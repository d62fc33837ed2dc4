// `veldmoor-cli run`: a new world from the seed exactly as the desktop starts one, then the
// saved world of --load if any, then the cycles (the world cycle alone, nothing drawn), then
// the outputs. Engine errors reach standard error as they are reported.
#pragma once

#include "cli/arguments.h"

// The exit status of the run (see cli/exit_status.h).
int run_command(const run_options& options);

// A seed when none was given: the clock's milliseconds, so that two runs differ.
std::uint32_t run_seed_from_clock();
