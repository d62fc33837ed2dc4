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

// The units of the current job that belong to `participant` of `participants`.
void units_work(const brain_workers& p, std::uint32_t participant, std::uint32_t participants) {
  for (std::uint32_t u = participant; u < p.job.units; u += participants) {
    p.job.run(p.job.context, u);
  }
}

void worker_main(brain_workers* p, std::uint32_t participant) {
  std::uint32_t seen = 0;
  for (;;) {
    spin_until([&] { return p->generation.load(std::memory_order_acquire) != seen; });
    std::uint32_t now = p->generation.load(std::memory_order_acquire);
    while (now == seen) {
      p->generation.wait(seen, std::memory_order_acquire);
      now = p->generation.load(std::memory_order_acquire);
    }
    seen = now;
    if (p->stopping.load(std::memory_order_acquire)) return;
    units_work(*p, participant, p->threads + 1);
    if (p->finished.fetch_add(1, std::memory_order_acq_rel) + 1 == p->threads) {
      p->finished.notify_all();
    }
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
  workers->generation.fetch_add(1, std::memory_order_acq_rel);
  workers->generation.notify_all();
  for (std::uint32_t k = 0; k < workers->threads; ++k) workers->pool[k].join();
  delete workers;
}

std::uint32_t brain_workers_threads(const brain_workers* workers) {
  return workers == nullptr ? 1 : workers->threads + 1;
}

void brain_workers_run(brain_workers* workers, const brain_job& job) {
  if (workers == nullptr || workers->threads == 0 || job.units <= 1) {
    for (std::uint32_t u = 0; u < job.units; ++u) job.run(job.context, u);
    return;
  }
  brain_workers& p = *workers;
  p.job = job;
  p.finished.store(0, std::memory_order_relaxed);
  p.generation.fetch_add(1, std::memory_order_release);
  p.generation.notify_all();
  units_work(p, 0, p.threads + 1);

  // Every worker finishes the job before the next may change it.
  spin_until([&] { return p.finished.load(std::memory_order_acquire) == p.threads; });
  std::uint32_t done = p.finished.load(std::memory_order_acquire);
  while (done != p.threads) {
    p.finished.wait(done, std::memory_order_acquire);
    done = p.finished.load(std::memory_order_acquire);
  }
}
