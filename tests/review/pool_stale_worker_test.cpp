// Jobs back to back on more threads than cores, all on one core: a worker is often put aside
// between seeing a job and looking at it, and comes to it only after it is done and the caller
// has set up the next one. Such a worker must take nothing of either job, and must read
// nothing of the job record the caller is rewriting (a ThreadSanitizer build reports it);
// every unit runs exactly once, whoever owns the units.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdint>

#include "beings/brain_workers.h"
#include "review/one_core.h"

namespace {


struct unit_runs {
  std::atomic<std::uint32_t> runs[brain_units_most] = {};
};

TEST(PoolStaleWorkers, JobsBackToBackOnOneCoreRunEveryUnitOnce) {
  const review::one_core core;
  ASSERT_TRUE(core.pinned);
  for (std::uint32_t threads : {5u, 17u, 64u}) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    unit_runs c;
    std::uint8_t owners[brain_units_most];
    for (std::uint32_t job = 0; job < 300; ++job) {
      const std::uint32_t units = 1 + (job * 7) % 23;
      for (std::uint32_t u = 0; u < brain_units_most; ++u) c.runs[u].store(0);
      for (std::uint32_t u = 0; u < units; ++u)
        owners[u] = static_cast<std::uint8_t>((u + job) % (threads + 1));
      brain_job j = {[](void* context, std::uint32_t unit) {
                       static_cast<unit_runs*>(context)->runs[unit].fetch_add(1);
                     },
                     &c, units};
      // Owned by the caller, by named workers, by u mod the threads, or by whoever comes.
      j.owners = job % 4 == 1 ? owners : nullptr;
      j.any_participant = job % 4 == 2;
      j.timed = job % 2 == 0;
      brain_workers_run(workers, j);
      for (std::uint32_t u = 0; u < brain_units_most; ++u)
        ASSERT_EQ(c.runs[u].load(), u < units ? 1u : 0u)
            << threads << " threads, job " << job << ", unit " << u;
    }
    brain_workers_stop(workers);
  }
}

}  // namespace
