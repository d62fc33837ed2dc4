// Waits inside the units of a job: the Terrain's groups of a threaded frame wait for the Map
// that the caller draws as its work beside the units, before it takes any unit itself. Nothing
// waits for a unit, so no thread can hold a unit that another unit on the same thread waits
// for; what is left to show is that a waiter cannot starve what it waits for. Here every
// thread of the frame, 64 of them and the caller, shares one core, and the caller's own work is
// slowed down: the frames still end, and end with the bytes of the frame drawn alone. A
// watchdog turns a hang into a failure.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "beings/brain_workers.h"
#include "core/random.h"
#include "display/views.h"
#include "review/one_core.h"
#include "world/first_generation.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

// Aborts the test program when the scope has not ended within `seconds`.
struct watchdog {
  explicit watchdog(const char* what, int seconds)
      : thread([this, what, seconds] {
          std::unique_lock<std::mutex> lock(mutex);
          if (!ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
            std::fprintf(stderr, "%s: no end after %d s, a frame is stuck\n", what, seconds);
            std::abort();
          }
        }) {}
  ~watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    ended.notify_all();
    thread.join();
  }
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread thread;
};


TEST(PoolWaits, FramesOnMoreThreadsThanCoresAllOnOneCoreEnd) {
  watchdog guard("PoolWaits.FramesOnMoreThreadsThanCoresAllOnOneCoreEnd", 240);
  simulation alone;
  simulation pooled;
  ASSERT_NE(world_open(alone, open_mode::start, 808), nullptr);
  ASSERT_NE(world_open(pooled, open_mode::start, 808), nullptr);
  for (simulation* s : {&alone, &pooled}) {
    random_seed fill = {{3, 4}};
    first_generation_fill(s->w, fill, 50);
  }
  const review::one_core core;
  ASSERT_TRUE(core.pinned);
  for (std::uint32_t threads : {64u, 9u, 2u}) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    for (std::uint32_t frame = 0; frame < 12; ++frame) {
      world_step(alone);
      world_step(pooled);
      const std::uint8_t flags = static_cast<std::uint8_t>(frame % 4 == 3 ? 6 : 15);
      const std::uint8_t shown = frame % 3 == 0 ? 0 : 1;
      brain_view_state a = {0, 118, static_cast<std::int32_t>(frame)};
      brain_view_state b = a;
      views_compose(alone.w, world_view_buffers(alone), a, compose_clock{frame * 9, 40}, flags,
                    shown, nullptr);
      views_compose(pooled.w, world_view_buffers(pooled), b, compose_clock{frame * 9, 40}, flags,
                    shown, workers);
      ASSERT_EQ(std::memcmp(alone.engine.block, pooled.engine.block, view_area_bytes), 0)
          << threads << " threads, frame " << frame;
      ASSERT_EQ(a.spin, b.spin);
    }
    brain_workers_stop(workers);
  }
  world_release(pooled);
  world_release(alone);
}

// The pool itself: units that wait for a flag the caller's beside work sets late, after a
// pause far beyond the owners' grace, whoever owns them (the caller, a worker, any) and on
// more threads than cores. Every unit runs exactly once and the job ends.
struct waiting_job {
  std::atomic<bool> ready{false};
  std::atomic<std::uint32_t> runs[brain_units_most] = {};
};

TEST(PoolWaits, UnitsWaitingForTheCallersBesideWorkEndOnAnyOwners) {
  watchdog guard("PoolWaits.UnitsWaitingForTheCallersBesideWorkEndOnAnyOwners", 240);
  enum class owning { caller, last_worker, spread, any };
  const review::one_core core;
  ASSERT_TRUE(core.pinned);
  for (std::uint32_t threads : {64u, 3u, 2u}) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    for (owning o : {owning::caller, owning::last_worker, owning::spread, owning::any}) {
      for (std::uint32_t units : {1u, 24u, brain_units_most}) {
        waiting_job w;
        std::uint8_t owners[brain_units_most];
        for (std::uint32_t u = 0; u < units; ++u)
          owners[u] = static_cast<std::uint8_t>(o == owning::caller        ? 0
                                                : o == owning::last_worker ? threads - 1
                                                                           : u % threads);
        brain_job job;
        job.run = [](void* context, std::uint32_t unit) {
          auto& j = *static_cast<waiting_job*>(context);
          while (!j.ready.load(std::memory_order_acquire)) std::this_thread::yield();
          j.runs[unit].fetch_add(1, std::memory_order_relaxed);
        };
        job.context = &w;
        job.units = units;
        job.owners = owners;
        job.beside = [](void* context) {
          // A caller the system has put aside for a while.
          std::this_thread::sleep_for(std::chrono::milliseconds(3));
          static_cast<waiting_job*>(context)->ready.store(true, std::memory_order_release);
        };
        job.beside_context = &w;
        job.timed = false;
        job.any_participant = o == owning::any;
        brain_workers_run(workers, job);
        for (std::uint32_t u = 0; u < units; ++u)
          ASSERT_EQ(w.runs[u].load(), 1u) << threads << " threads, unit " << u << " of " << units;
        for (std::uint32_t u = units; u < brain_units_most; ++u) ASSERT_EQ(w.runs[u].load(), 0u);
      }
    }
    brain_workers_stop(workers);
  }
}

}  // namespace
