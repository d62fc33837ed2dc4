// The brain pass's worker threads: started once by the program that owns the simulation,
// kept until it ends, woken for each pass and idle in between. Nothing is allocated per pass.
// The brains are independent, so the pass gives the same bytes on any number of threads.
//   - A pass is a job of numbered units; the calling thread works on them too, so a record
//     of one thread starts no thread at all.
//   - Unit u belongs to one participant, the same every pass (the job names it, or u mod the
//     threads in all; the caller is 0), so a brain's bytes stay in the caches of the core that
//     stepped them the pass before. Others take a unit only when its owner is late: it has not
//     joined the job brain_owner_grace_ns after the job started, or it has been on one unit for
//     twice as long as units took lately. So in the normal case no band moves between cores,
//     and a thread the system has put aside delays the pass by its own unit at most. A job
//     whose bytes no cache keeps (the partner searches) may instead leave its units to
//     whoever comes first.
//   - A unit is claimed by writing the job's generation into its slot, only over an older one:
//     a worker that wakes late, after its job is done, finds nothing left to claim.
//   - A worker that finds no job spins briefly (the next pass usually follows within a
//     cycle), then sleeps until woken.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "beings/brain_kernel.h"

constexpr std::uint32_t brain_threads_most = 64;
constexpr std::uint32_t brain_threads_default_most = 8;
constexpr std::uint32_t brain_units_most = 64;  // a larger job runs on the caller alone
// How long a unit waits for an owner that has not joined the job yet before others take it:
// a spinning worker joins within a microsecond, a sleeping one within some tens.
constexpr std::uint64_t brain_owner_grace_ns = 60000;
// The owner of a unit of a job for any participant.
constexpr std::uint8_t brain_owner_any = 255;

struct brain_job {
  void (*run)(void* context, std::uint32_t unit);
  void* context;
  std::uint32_t units;
  // The participant (0 .. threads in all - 1) that owns each unit, or none for u mod the
  // threads; an owner past the threads in all counts as u mod the threads.
  const std::uint8_t* owners = nullptr;
  // Work of the calling thread's own, done while the workers start on the units, before the
  // caller joins them; none for nothing. It must share no byte with the units.
  void (*beside)(void* context) = nullptr;
  void* beside_context = nullptr;
  // Whether its units' times count as the usual time of a unit, the measure of an owner that
  // is late. A job of far shorter units than the pass's (the drawing of a frame, the partner
  // searches) leaves it.
  bool timed = true;
  // Units go to whichever participant comes first, owners aside: for work that keeps no bytes
  // in a core's caches from one job to the next, so that no unit waits for a late owner.
  bool any_participant = false;
  // Whether a participant out of units of its own takes, from the last, those that an owner at
  // work on another has not started yet: for a job whose units vary in cost, so that the ends
  // of the owners' shares even out instead of waiting for an owner to be late.
  bool share_queued = false;
  // When an owner is late, for a job whose units take a few microseconds and vary: it has not
  // joined this long after the job began, or has been on one unit this long. 0: the grace
  // above and twice the usual unit.
  std::uint64_t late_ns = 0;
};

// A unit's claim, alone in its cache line: its owner claims it job after job without another
// core's claims taking the line away.
struct alignas(64) brain_unit_claim {
  std::atomic<std::uint32_t> generation{0};  // of the job that took it
};

// What one participant writes as it works, alone in its cache line: its latest generation
// joined, and when it last claimed a unit.
struct alignas(64) brain_participant_mark {
  std::atomic<std::uint32_t> joined{0};
  std::atomic<std::uint64_t> claim_ns{0};
};

struct brain_workers {
  brain_kernel_kind kernel;  // the code that steps the brains
  std::uint32_t threads;     // worker threads running beside the caller
  std::thread pool[brain_threads_most - 1];
  // generation << 32 | units of the current job; the generation moves on for every job and to
  // stop.
  alignas(64) std::atomic<std::uint64_t> current{0};
  std::atomic<std::uint64_t> job_start_ns{0};  // when the current job began
  // What a participant reads of the job outside a unit it holds (one that joins late may find
  // the next job being set up): its lateness, and whether any participant takes any unit.
  std::atomic<std::uint64_t> job_late_ns{0};
  std::atomic<bool> job_any_participant{false};
  std::atomic<bool> job_share_queued{false};
  alignas(64) std::atomic<std::uint8_t> owner[brain_units_most] = {};  // of the job's units
  brain_unit_claim claimed[brain_units_most];
  brain_participant_mark marks[brain_threads_most];
  alignas(64) std::atomic<std::uint64_t> unit_ns{0};  // how long the latest unit took
  alignas(64) std::atomic<std::uint32_t> units_done{0};
  std::atomic<bool> stopping{false};
  // Threads asleep on `current` (the workers) or on `units_done` (the caller): a wake-up costs
  // a call into the system, made only when someone sleeps.
  alignas(64) std::atomic<std::uint32_t> sleepers{0};
  std::atomic<std::uint32_t> caller_asleep{0};
  brain_job job{};  // stays as it is until every unit of it is done
  // The participant that stepped each band of brains in the latest pass, brain_owner_any for
  // none: later work on a band's bytes goes best to the core whose caches hold them. Written
  // and read by the calling thread only.
  std::uint8_t band_owner[brain_units_most];
};

// The number of threads a program uses unless told otherwise: min(hardware threads, 8), at
// least 1.
std::uint32_t brain_threads_default();

// A record for `threads` threads in all (1 .. brain_threads_most; the caller counts as one),
// with the best kernel this processor runs. Starts threads - 1 workers; when the system refuses
// some, the record keeps the ones it got. None when no memory.
brain_workers* brain_workers_start(std::uint32_t threads);

// Stops and joins every worker and frees the record; none is ignored.
void brain_workers_stop(brain_workers* workers);

// Threads in all, the caller included; 1 for none.
std::uint32_t brain_workers_threads(const brain_workers* workers);

// Runs every unit of `job` once, on the workers and the calling thread, and the job's beside
// work on the calling thread, and returns when all are done. With none, or no worker thread,
// the caller runs the beside work and then the units in order. One caller at a
// time: a record serves one simulation.
void brain_workers_run(brain_workers* workers, const brain_job& job);
