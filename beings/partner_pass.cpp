#include "beings/partner_pass.h"

#include <atomic>

#include "beings/being_cycle.h"

namespace {

// The beings that search, taken one at a time by whichever thread is free: searches differ
// a hundredfold in cost, so a fixed share per thread would leave most of them waiting.
struct partners_job {
  const world* w;
  partner_search* found;
  std::uint32_t seekers[being_slots_most];
  std::uint32_t count;
  std::uint32_t end;  // the slots searched
  std::atomic<std::uint32_t> next;
};

void partners_unit(void* context, std::uint32_t) {
  partners_job& job = *static_cast<partners_job*>(context);
  for (;;) {
    const std::uint32_t k = job.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= job.count) return;
    const std::uint32_t i = job.seekers[k];
    job.found[i] = partner_search_carry(*job.w, i, partner_search_start, job.end);
  }
}

}  // namespace

void partners_find(const world& w, brain_workers* workers, partner_search* found,
                   std::uint32_t capacity) {
  partners_job job;
  job.w = &w;
  job.found = found;
  job.count = 0;
  job.end = w.number_beings;
  job.next.store(0, std::memory_order_relaxed);
  std::uint32_t beings = w.number_beings < capacity ? w.number_beings : capacity;
  if (beings > being_slots_most) beings = being_slots_most;
  for (std::uint32_t i = 0; i < beings; ++i) {
    found[i] = partner_search_start;
    if (being_awake(w, i) != 0 && being_seeks_partner(w, i)) job.seekers[job.count++] = i;
  }
  if (job.count == 0) return;
  const std::uint32_t threads = brain_workers_threads(workers);
  const std::uint32_t units = job.count < threads ? job.count : threads;
  brain_workers_run(workers, {partners_unit, &job, units});
}
