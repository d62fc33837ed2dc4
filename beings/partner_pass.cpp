#include "beings/partner_pass.h"

#include <atomic>

#include "beings/being_cycle.h"

namespace {

// Candidate pairs (searching beings times beings) below which the caller searches alone: under
// about 1000 pairs (some 45 beings by day) the searches take a few microseconds, and handing
// them out costs about as much as the other threads save.
constexpr std::uint32_t pairs_for_workers = 1024;

// The beings that search, taken one at a time by whichever thread is free: searches differ
// a hundredfold in cost, so a fixed share per thread would leave most of them waiting.
struct partners_job {
  const world* w;
  partner_search* found;
  std::uint32_t seekers[being_slots_most];
  std::uint32_t count;
  partner_candidates candidates;                // every being, gathered once for all the searches
  alignas(64) std::atomic<std::uint32_t> next;  // a line of its own: every claim writes it
};

void partners_unit(void* context, std::uint32_t) {
  partners_job& job = *static_cast<partners_job*>(context);
  for (;;) {
    const std::uint32_t k = job.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= job.count) return;
    const std::uint32_t i = job.seekers[k];
    job.found[i] = partner_search_among(*job.w, i, partner_search_start, job.candidates);
  }
}

}  // namespace

void partners_find(const world& w, brain_workers* workers, partner_search* found,
                   std::uint32_t capacity) {
  partners_job job;
  job.w = &w;
  job.found = found;
  job.count = 0;
  job.next.store(0, std::memory_order_relaxed);
  std::uint32_t beings = w.number_beings < capacity ? w.number_beings : capacity;
  if (beings > being_slots_most) beings = being_slots_most;
  for (std::uint32_t i = 0; i < beings; ++i) {
    found[i] = partner_search_start;
    if (being_awake(w, i) != 0 && being_seeks_partner(w, i)) job.seekers[job.count++] = i;
  }
  if (job.count == 0) return;
  partner_candidates_gather(w, 0, beings, job.candidates);
  const std::uint32_t threads =
      job.count * beings < pairs_for_workers ? 1 : brain_workers_threads(workers);
  const std::uint32_t units = job.count < threads ? job.count : threads;
  if (units == 1) {
    partners_unit(&job, 0);
    return;
  }
  brain_job run = {partners_unit, &job, units};
  run.any_participant = true;  // the world is read only, from any core's caches
  run.timed = false;           // far shorter than a brain unit, whose time marks a late owner
  brain_workers_run(workers, run);
}
