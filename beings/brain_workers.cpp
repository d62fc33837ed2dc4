#include "beings/brain_workers.h"

#include <chrono>
#include <new>
#include <system_error>

namespace {

// How long an idle worker or the waiting caller spins before it sleeps: about one cycle of
// the world outside the brain pass, so that a worker is still awake for the next pass.
constexpr auto spin_time = std::chrono::microseconds(400);

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until `done` says so, for at most spin_time; whether it did.
template <typename condition>
bool spin_until(condition done) {
  const auto deadline = std::chrono::steady_clock::now() + spin_time;
  for (std::uint32_t k = 1;; ++k) {
    if (done()) return true;
    spin_pause();
    if (k % 64 == 0) {
      if (std::chrono::steady_clock::now() > deadline) return done();
      // On a machine with more threads than cores, let the thread we wait for run.
      std::this_thread::yield();
    }
  }
}

std::uint64_t clock_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Takes unit u for `generation` unless a thread of this or a later job has it.
bool unit_claim(brain_workers& p, std::uint32_t u, std::uint32_t generation) {
  std::atomic<std::uint32_t>& claim = p.claimed[u].generation;
  std::uint32_t seen = claim.load(std::memory_order_acquire);
  while (static_cast<std::int32_t>(generation - seen) > 0) {
    if (claim.compare_exchange_weak(seen, generation, std::memory_order_acq_rel,
                                    std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

void unit_run(brain_workers& p, std::uint32_t u, std::uint32_t units, std::uint32_t participant) {
  const std::uint64_t start = clock_ns();
  p.marks[participant].claim_ns.store(start, std::memory_order_relaxed);
  // The job stays as it is until this unit, claimed, is done.
  p.job.run(p.job.context, u);
  if (p.job.timed) p.unit_ns.store(clock_ns() - start, std::memory_order_relaxed);
  // Sequentially consistent, against the caller's going to sleep: either it sees the count
  // or this sees it asleep.
  if (p.units_done.fetch_add(1, std::memory_order_seq_cst) + 1 == units &&
      p.caller_asleep.load(std::memory_order_seq_cst) != 0) {
    p.units_done.notify_all();
  }
}

// How long after the job began, or after claiming a unit, an owner may be before it is late.
std::uint64_t job_grace(const brain_workers& p) {
  const std::uint64_t late = p.job_late_ns.load(std::memory_order_relaxed);
  return late != 0 ? late : brain_owner_grace_ns;
}

// Whether `owner` is late with its units of the job of `generation`: it has not joined within
// the grace, or has been on one unit for twice as long as a unit takes (or, for a job with a
// lateness of its own, longer than that).
bool owner_late(const brain_workers& p, std::uint32_t owner, std::uint32_t generation,
                std::uint64_t now) {
  if (owner == brain_owner_any) return true;
  const brain_participant_mark& mark = p.marks[owner];
  const std::uint64_t grace = job_grace(p);
  if (mark.joined.load(std::memory_order_acquire) != generation) {
    return now - p.job_start_ns.load(std::memory_order_relaxed) > grace;
  }
  const std::uint64_t usual = p.job_late_ns.load(std::memory_order_relaxed) != 0
                                  ? 0
                                  : 2 * p.unit_ns.load(std::memory_order_relaxed);
  const std::uint64_t limit = usual > grace ? usual : grace;
  return now - mark.claim_ns.load(std::memory_order_relaxed) > limit;
}

// Takes and runs the last unit not started yet whose owner has joined the job and so is at work
// on another; whether there was one.
bool queued_take(brain_workers& p, std::uint32_t units, std::uint32_t generation,
                 std::uint32_t participant) {
  for (std::uint32_t u = units; u-- > 0;) {
    const std::uint32_t seen = p.claimed[u].generation.load(std::memory_order_acquire);
    if (static_cast<std::int32_t>(generation - seen) <= 0) continue;
    const std::uint8_t owner = p.owner[u].load(std::memory_order_relaxed);
    if (owner == participant || owner == brain_owner_any ||
        p.marks[owner].joined.load(std::memory_order_acquire) != generation)
      continue;
    if (!unit_claim(p, u, generation)) continue;
    unit_run(p, u, units, participant);
    return true;
  }
  return false;
}

// The units of the job of `generation`: this participant's own first, then those of late
// owners, until the job is done. No owner can be late within the job's grace after it began,
// so until then a participant with nothing of its own watches only the count of units done,
// and leaves the claims to their owners' caches.
void units_work(brain_workers& p, std::uint64_t current, std::uint32_t participant) {
  const auto generation = static_cast<std::uint32_t>(current >> 32);
  const auto units = static_cast<std::uint32_t>(current);
  brain_participant_mark& mark = p.marks[participant];
  mark.claim_ns.store(clock_ns(), std::memory_order_relaxed);
  mark.joined.store(generation, std::memory_order_release);
  for (std::uint32_t u = 0; u < units; ++u) {
    const std::uint8_t owner = p.owner[u].load(std::memory_order_relaxed);
    if ((owner == participant || owner == brain_owner_any) && unit_claim(p, u, generation)) {
      unit_run(p, u, units, participant);
    }
  }
  const bool anyone = p.job_any_participant.load(std::memory_order_relaxed);
  const bool share = p.job_share_queued.load(std::memory_order_relaxed);
  const std::uint64_t start = p.job_start_ns.load(std::memory_order_relaxed);
  const std::uint64_t grace = job_grace(p);
  for (std::uint32_t k = 1;; ++k) {
    // A later job means this one is done: its count of units done has started again.
    if (p.units_done.load(std::memory_order_acquire) == units ||
        static_cast<std::uint32_t>(p.current.load(std::memory_order_acquire) >> 32) != generation)
      return;
    if (share && queued_take(p, units, generation, participant)) continue;
    const std::uint64_t now = anyone || k % 16 == 0 ? clock_ns() : 0;
    if (anyone || (now != 0 && now - start > grace)) {
      bool open = false;
      for (std::uint32_t u = 0; u < units; ++u) {
        const std::uint32_t seen = p.claimed[u].generation.load(std::memory_order_acquire);
        if (static_cast<std::int32_t>(generation - seen) <= 0) continue;
        open = true;
        if (owner_late(p, p.owner[u].load(std::memory_order_relaxed), generation, clock_ns()) &&
            unit_claim(p, u, generation)) {
          unit_run(p, u, units, participant);
        }
      }
      if (!open) return;
    }
    spin_pause();
    // On a machine with more threads than cores, let the owner we wait for run.
    if (k % 64 == 0) std::this_thread::yield();
  }
}

void worker_main(brain_workers* p, std::uint32_t participant) {
  std::uint32_t seen = 0;
  const auto generation_of = [p] {
    return static_cast<std::uint32_t>(p->current.load(std::memory_order_acquire) >> 32);
  };
  for (;;) {
    if (!spin_until([&] { return generation_of() != seen; })) {
      // Counted as asleep before the last look, so that a job stored after that look is
      // followed by a wake-up.
      p->sleepers.fetch_add(1, std::memory_order_seq_cst);
      std::uint64_t now = p->current.load(std::memory_order_seq_cst);
      while (static_cast<std::uint32_t>(now >> 32) == seen) {
        p->current.wait(now, std::memory_order_acquire);
        now = p->current.load(std::memory_order_acquire);
      }
      p->sleepers.fetch_sub(1, std::memory_order_relaxed);
    }
    const std::uint64_t now = p->current.load(std::memory_order_acquire);
    seen = static_cast<std::uint32_t>(now >> 32);
    if (p->stopping.load(std::memory_order_acquire)) return;
    units_work(*p, now, participant);
  }
}

}  // namespace

std::uint32_t brain_threads_default() {
  const std::uint32_t hardware = std::thread::hardware_concurrency();
  if (hardware == 0) return 1;
  return hardware < brain_threads_default_most ? hardware : brain_threads_default_most;
}

brain_workers* brain_workers_start(std::uint32_t threads) {
  auto* p = new (std::nothrow) brain_workers;
  if (p == nullptr) return nullptr;
  p->kernel = brain_kernel_best();
  p->threads = 0;
  for (std::uint8_t& owner : p->band_owner) owner = brain_owner_any;
  if (threads > brain_threads_most) threads = brain_threads_most;
  for (std::uint32_t k = 0; k + 1 < threads; ++k) {
    try {
      p->pool[k] = std::thread(worker_main, p, k + 1);
    } catch (const std::system_error&) {
      break;  // fewer workers: the pass is the same, only slower
    }
    ++p->threads;
  }
  return p;
}

void brain_workers_stop(brain_workers* workers) {
  if (workers == nullptr) return;
  workers->stopping.store(true, std::memory_order_release);
  workers->current.fetch_add(std::uint64_t{1} << 32, std::memory_order_acq_rel);
  workers->current.notify_all();
  for (std::uint32_t k = 0; k < workers->threads; ++k) workers->pool[k].join();
  delete workers;
}

std::uint32_t brain_workers_threads(const brain_workers* workers) {
  return workers == nullptr ? 1 : workers->threads + 1;
}

void brain_workers_run(brain_workers* workers, const brain_job& job) {
  if (workers == nullptr || workers->threads == 0 || job.units == 0 ||
      job.units > brain_units_most) {
    if (job.beside != nullptr) job.beside(job.beside_context);
    for (std::uint32_t u = 0; u < job.units; ++u) job.run(job.context, u);
    return;
  }
  brain_workers& p = *workers;
  p.job = job;
  const std::uint32_t participants = p.threads + 1;
  for (std::uint32_t u = 0; u < job.units; ++u) {
    const std::uint32_t named = job.owners != nullptr ? job.owners[u] : participants;
    std::uint8_t owner = static_cast<std::uint8_t>(named < participants ? named : u % participants);
    if (job.any_participant) owner = brain_owner_any;
    p.owner[u].store(owner, std::memory_order_relaxed);
  }
  p.job_start_ns.store(clock_ns(), std::memory_order_relaxed);
  p.job_late_ns.store(job.late_ns, std::memory_order_relaxed);
  p.job_any_participant.store(job.any_participant, std::memory_order_relaxed);
  p.job_share_queued.store(job.share_queued, std::memory_order_relaxed);
  p.units_done.store(0, std::memory_order_relaxed);
  const auto generation =
      static_cast<std::uint32_t>(p.current.load(std::memory_order_relaxed) >> 32) + 1;
  const std::uint64_t current = std::uint64_t{generation} << 32 | job.units;
  p.current.store(current, std::memory_order_seq_cst);
  if (p.sleepers.load(std::memory_order_seq_cst) != 0) p.current.notify_all();
  if (job.beside != nullptr) job.beside(job.beside_context);
  units_work(p, current, 0);

  if (!spin_until([&] { return p.units_done.load(std::memory_order_acquire) == job.units; })) {
    p.caller_asleep.store(1, std::memory_order_seq_cst);
    std::uint32_t done = p.units_done.load(std::memory_order_seq_cst);
    while (done != job.units) {
      p.units_done.wait(done, std::memory_order_acquire);
      done = p.units_done.load(std::memory_order_acquire);
    }
    p.caller_asleep.store(0, std::memory_order_relaxed);
  }
}
