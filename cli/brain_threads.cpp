/*
 * Chooses a thread count, starts the brain workers and lends them to the engine; the caller keeps
 * the returned pointer and later passes it back to have them stopped.
 */
#include "cli/brain_threads.h"

#include <cstdlib>
#include <string>

#include "beings/brain_workers.h"
#include "cli/messages.h"
#include "io/thread_count.h"

brain_workers* cli_brain_threads_start(simulation& sim, std::uint32_t option) {
  std::string warning;
  const std::uint32_t threads = thread_count_choose(option, std::getenv(thread_count_variable),
                                                    brain_threads_default(), warning);
  if (!warning.empty()) message_print(warning);
  brain_workers* workers = brain_workers_start(threads);
  sim.engine.workers = workers;
  return workers;
}

void cli_brain_threads_stop(simulation& sim, brain_workers* workers) {
  // Cleared before the stop, so that the engine keeps no pointer to these workers.
  if (sim.engine.workers == workers) sim.engine.workers = nullptr;
  brain_workers_stop(workers);
}
