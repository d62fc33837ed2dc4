// The runner's threads for the brain pass: started once per command, from --threads, else
// VELDMOOR_THREADS, else min(processor threads, 8); handed to the engine for every cycle.
#pragma once

#include <cstdint>

#include "world/simulation.h"

// Starts the threads (a bad VELDMOOR_THREADS is reported and the default used) and hands them
// to the engine. None when there was no memory for them: the pass then runs on this thread.
brain_workers* cli_brain_threads_start(simulation& sim, std::uint32_t option);

// Takes the threads back from the engine and stops them; none is ignored.
void cli_brain_threads_stop(simulation& sim, brain_workers* workers);
