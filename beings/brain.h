// The brains: a 32 x 32 x 32 cube of byte cells per being and a copy of its previous state,
// stepped once a cycle by a second-order rule. Every access from outside the brain pass goes
// through beings/brain_cells.h; the pass keeps the brains lane-interleaved (beings/brain_store.h)
// and steps many of them at once, on the worker threads it is given.
//   - cell (x, y, z) is index x + 32 * y + 1024 * z of the current half; the previous half
//     follows at 32768 + index.
#pragma once

#include <cstdint>

#include "beings/brain_cells.h"
#include "beings/brain_workers.h"
#include "beings/world_record.h"

// One step of the rule over the 65536-byte grid at `grid`, in place in index order: each
// cell's previous byte takes its value, and its value becomes the low byte of
// (c0 * neighbour sum + (c1 + c2) * value - c2 * previous) >> 10.
void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2);

// How the pass forms a brain's coefficients (c0, c1, c2) from its triple (t0, t1, t2). Any other
// value of the byte counts as zero.
enum class brain_mode : std::uint8_t {
  zero = 0,     // all zero: every current cell becomes 0
  damped = 1,   // (0, 500, t2 * 5 / 8)
  excited = 2,  // (t0 * 9 / 8, 82, 0)
  triple = 3,   // the triple as it is
};

// Work for the calling thread while the workers step the brains. It must neither read nor
// write the brain store, and must not write the being table.
struct brain_pass_beside {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
};

// The brain pass over all beings in slot order: each picks its awake or asleep triple, takes
// two draws for one noise cell and steps, unless that triple is the frozen (0, 1024, 0). Runs
// on `workers` (none: on the calling thread, with the best kernel); the bytes never depend on
// the workers. `beside` runs on the calling thread once the steps are under way, and is done
// when the pass returns.
void brains_cycle(world& w, brain_mode mode, brain_workers* workers = nullptr,
                  brain_pass_beside beside = {});

// The participant of `workers` that stepped being `slot`'s brain in their latest pass, whose
// core holds its bytes; brain_owner_any when none is known.
std::uint8_t brain_pass_owner(const world& w, const brain_workers* workers, std::uint32_t slot);
