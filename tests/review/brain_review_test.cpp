// The engine's brain pass held to the slow model in brain_slow_model.h, through the public
// interfaces only: the single-grid step, the whole pass on any number of threads with each
// kernel, and the pass inside the world cycle. The kernels' own interface changes with the
// store's layout, so their checks live beside this file (*_review.cc) and the review script
// builds the one that fits the tree it is given.
//
// VELDMOOR_REVIEW_SCALE (a whole number, default 1) multiplies the random cases for a long
// sweep by hand; the default runs in seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "beings/being.h"
#include "beings/brain.h"
#include "beings/brain_cells.h"
#include "beings/brain_kernel.h"
#include "beings/brain_workers.h"
#include "core/block_memory.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "review/brain_slow_model.h"
#include "review/model_world.h"
#include "review/review_cases.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

using namespace review;

// The single-grid step, every grid kind against every fixed triple and random ones.
TEST(brain_review, step_matches_the_model_on_every_kind_of_grid_and_triple) {
  std::mt19937 generator(20261222);
  std::vector<triple> triples = fixed_triples();
  for (std::uint32_t n = 0; n < 40 * review_scale(); ++n)
    triples.push_back(triple_random(generator));
  const grid_kind kinds[] = {grid_kind::zero,      grid_kind::uniform,      grid_kind::sparse,
                             grid_kind::saturated, grid_kind::halves_equal, grid_kind::low};
  bytes start(grid_size), engine(grid_size), model(grid_size);
  for (std::size_t t = 0; t < triples.size(); ++t) {
    for (grid_kind kind : kinds) {
      std::uint32_t grid_seed = static_cast<std::uint32_t>(t * 16 + static_cast<int>(kind));
      std::mt19937 grid_generator(grid_seed);
      grid_fill(start.data(), kind, grid_generator);
      engine = start;
      model = start;
      const triple& k = triples[t];
      // Two steps: the second reads the previous half the first one wrote.
      for (int step = 0; step < 2; ++step) {
        brain_step(engine.data(), k.c[0], k.c[1], k.c[2]);
        slow_model::brain_step(model.data(), k.c[0], k.c[1], k.c[2]);
        ASSERT_EQ(engine, model) << "triple " << triple_text(k) << ", grid kind "
                                 << static_cast<int>(kind) << ", grid seed " << grid_seed
                                 << ", step " << step << ": "
                                 << difference_text(engine.data(), model.data(), grid_size);
      }
    }
  }
}

// The sentences of the rule that a wrong sweep breaks, each shown on a hand-made grid.
TEST(brain_review, step_reads_new_values_below_and_old_values_above) {
  struct hand_case {
    const char* what;
    std::uint32_t lit;  // the one cell set to 255 in a zero grid
    triple k;
  };
  const hand_case cases[] = {
      {"awake triple from cell 0", 0, {{171, 0, 146}}},
      {"awake triple from the last cell", 32767, {{171, 0, 146}}},
      {"asleep triple from a row end", 31, {{86, 501, 73}}},
      {"neighbours only from a plane corner", 1023 + 1024, {{1024, 0, 0}}},
      {"high weights from the middle", 16400, {{65535, 65535, 65535}}},
  };
  bytes engine(grid_size), model(grid_size);
  for (const hand_case& c : cases) {
    std::fill(engine.begin(), engine.end(), 0);
    engine[c.lit] = 255;
    model = engine;
    brain_step(engine.data(), c.k.c[0], c.k.c[1], c.k.c[2]);
    slow_model::brain_step(model.data(), c.k.c[0], c.k.c[1], c.k.c[2]);
    EXPECT_EQ(engine, model) << c.what << ": "
                             << difference_text(engine.data(), model.data(), grid_size);
  }
  // The worked figures: from 255 at cell 0 with the awake triple, cell 0 becomes
  // (146 * 255) >> 10 = 36, cell 1 sees that new 36 (171 * 36 >> 10 = 6), not 255.
  std::fill(engine.begin(), engine.end(), 0);
  engine[0] = 255;
  brain_step(engine.data(), 171, 0, 146);
  EXPECT_EQ(engine[0], 36);
  EXPECT_EQ(engine[1], 6);
  EXPECT_EQ(engine[32768], 255);
  // A negative sum floors and wraps: value 0, previous 37 and weights (0, 0, 1024) give
  // -37 * 1024 >> 10 = -37, stored as 219.
  std::fill(engine.begin(), engine.end(), 0);
  engine[32768 + 100] = 37;
  brain_step(engine.data(), 0, 0, 1024);
  EXPECT_EQ(engine[100], 219);
}

// A world fixture for the pass: a zeroed block, an island of random land and sea, `count`
// beings with random places, energy, speed, seeds, triples and grids; the regions shuffled
// among all slots as compaction leaves them; every region, live or not, random.
struct pass_world {
  simulation sim;
  std::vector<bytes> regions;  // the model's copy of every region
  explicit pass_world() { world_allocate(sim); }
  ~pass_world() { world_block_release(sim); }
  pass_world(const pass_world&) = delete;
  pass_world& operator=(const pass_world&) = delete;
};

void world_fill(pass_world& pw, std::uint32_t count, std::uint32_t seed) {
  world& w = pw.sim.w;
  std::mt19937 generator(seed);
  // One table in three has triples of one family only, so whole bands take the kernels' paths
  // for small weights.
  const auto family = static_cast<triple_family>(seed % 3);
  std::uint8_t* heights = landscape_topography(*w.land);
  // Sea and land, the heights either side of the shore line often.
  const std::uint8_t shore[] = {127, 128, 0, 255};
  for (std::uint32_t i = 0; i < map_cells; ++i) {
    const std::uint32_t pick = generator() % 6;
    heights[i] = pick < 4 ? shore[pick] : static_cast<std::uint8_t>(generator());
  }
  // Night mostly, so that the asleep triple and the water test both matter; day sometimes;
  // the minutes either side of dawn and dusk often.
  const std::uint16_t edges[] = {351, 352, 1183, 1184, 0, 1439};
  const std::uint32_t when = generator() % 8;
  w.land->time = static_cast<std::uint16_t>(when < 3   ? generator() % 352
                                            : when < 5 ? 352 + generator() % 832
                                                       : edges[generator() % 6]);
  w.number_beings = count;
  std::vector<std::uint32_t> order(w.max_beings);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) order[r] = r;
  std::shuffle(order.begin(), order.end(), generator);
  pw.regions.assign(w.max_beings, bytes(grid_size));
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    being& b = w.beings[i];
    b.location_x = static_cast<std::uint16_t>(generator() % 16384);
    b.location_y = static_cast<std::uint16_t>(generator() % 16384);
    b.facing = static_cast<std::uint8_t>(generator());
    b.speed = static_cast<std::uint8_t>(generator() % 2 == 0 ? 0 : generator() % 40);
    // Dead ones (energy 0) among the live slots too: the pass still visits them.
    const std::uint16_t energies[] = {0, 1279, 1280, 1, 65535};
    const std::uint32_t e = generator() % 8;
    b.energy = static_cast<std::uint16_t>(e < 3   ? energies[generator() % 5]
                                          : e < 5 ? generator() % 1280
                                                  : 1280 + generator() % 3000);
    b.id_number = static_cast<std::uint16_t>(generator());
    b.seed.w[0] = static_cast<std::uint16_t>(generator() % 9 == 0 ? 0 : generator());
    b.seed.w[1] = static_cast<std::uint16_t>(generator() % 9 == 0 ? 0 : generator());
    for (int half = 0; half < 2; ++half) {
      triple t = triple_of_family(family, generator);
      for (int k = 0; k < 3; ++k) b.brain_state[3 * half + k] = t.c[k];
    }
    // Some beings fully frozen, some with one frozen triple.
    if (generator() % (family == triple_family::any ? 10 : 40) == 0) {
      const std::uint16_t frozen[6] = {0, 1024, 0, 0, 1024, 0};
      std::memcpy(b.brain_state, frozen, sizeof frozen);
    }
    b.brain = order[i];
  }
  for (std::uint32_t r = 0; r < w.max_beings; ++r)
    grid_fill(pw.regions[r].data(), static_cast<grid_kind>(generator() % 6), generator);
  for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
    brain_grid_copy_in(w, slot, pw.regions[w.beings[slot].brain].data());
}

// One pass of the model over the beings of `w` as they stand, on the model's region copies.
// Returns the model's beings (their seeds advanced).
std::vector<slow_model::Being> model_pass(const world& w, std::vector<bytes>& regions,
                                          std::uint8_t mode) {
  std::vector<slow_model::Being> beings = model_beings(w, regions);
  slow_model::brains_cycle(model_land(w), beings, mode);
  return beings;
}

std::string pass_text(std::uint32_t count, std::uint32_t seed, std::uint32_t mode,
                      std::uint32_t threads, const char* kernel, std::uint32_t pass) {
  std::ostringstream out;
  out << count << " beings, world seed " << seed << ", mode " << mode << ", threads " << threads
      << ", kernel " << kernel << ", pass " << pass;
  return out.str();
}

// Compares every region and every live being's seed and record with the model.
::testing::AssertionResult world_agrees(const world& w, const std::vector<bytes>& regions,
                                        const std::vector<slow_model::Being>& model,
                                        const std::vector<being>& records_before) {
  bytes engine(grid_size);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, engine.data());
    if (engine != regions[r]) {
      std::uint32_t slot = 0;
      while (slot < w.max_beings && w.beings[slot].brain != r) ++slot;
      const being& b = w.beings[slot];
      std::ostringstream out;
      out << "region " << r << " (slot " << slot << (slot < w.number_beings ? ", live" : ", empty")
          << ", awake triple " << b.brain_state[0] << " " << b.brain_state[1] << " "
          << b.brain_state[2] << ", asleep triple " << b.brain_state[3] << " " << b.brain_state[4]
          << " " << b.brain_state[5]
          << "): " << difference_text(engine.data(), regions[r].data(), grid_size);
      return ::testing::AssertionFailure() << out.str();
    }
  }
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    if (b.seed.w[0] != model[i].seed.w0 || b.seed.w[1] != model[i].seed.w1)
      return ::testing::AssertionFailure()
             << "slot " << i << " seed " << b.seed.w[0] << " " << b.seed.w[1] << ", model "
             << model[i].seed.w0 << " " << model[i].seed.w1;
  }
  // Nothing of a record but the seed changes, live or not.
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    being expected = records_before[i];
    if (i < w.number_beings) expected.seed = w.beings[i].seed;
    if (std::memcmp(&expected, &w.beings[i], sizeof(being)) != 0)
      return ::testing::AssertionFailure() << "slot " << i << "'s record changed beyond its seed";
  }
  return ::testing::AssertionSuccess();
}

// Refuses blocks above `block_limit`, so that a world holds fewer slots and its last band of
// regions is narrower.
std::size_t block_limit = SIZE_MAX;
void* limited_block(std::size_t size) {
  return size > block_limit ? nullptr : std::malloc(size);
}

// What the pass checks compared, for the sweep's log.
std::uint64_t passes_compared = 0;
std::uint64_t brains_compared = 0;

// Runs the pass three times in a row on each table size, checking each against the model, with
// the table changed between passes as births, deaths, compaction and scripts change it.
void pass_sweep(pass_world& pw, const std::vector<std::uint32_t>& counts, brain_kernel_kind kind,
                std::uint32_t threads, std::uint32_t& case_number) {
  const std::uint8_t modes[] = {3, 2, 1, 0, 4, 255};
  world& w = pw.sim.w;
  brain_workers* workers = threads == 0 ? nullptr : brain_workers_start(threads);
  if (threads != 0) {
    ASSERT_NE(workers, nullptr);
    workers->kernel = kind;
  }
  for (std::uint32_t count : counts) {
    for (std::uint32_t repeat = 0; repeat < review_scale(); ++repeat) {
      const std::uint8_t mode = modes[case_number % std::size(modes)];
      const std::uint32_t seed = 1000 * case_number + repeat;
      ++case_number;
      world_fill(pw, count, seed);
      std::mt19937 changes(seed ^ 0x5eed);
      for (std::uint32_t pass = 0; pass < 3; ++pass) {
        const std::vector<being> before(w.beings, w.beings + w.max_beings);
        std::vector<slow_model::Being> model = model_pass(w, pw.regions, mode);
        brains_cycle(w, static_cast<brain_mode>(mode), workers);
        ++passes_compared;
        brains_compared += w.number_beings;
        ASSERT_TRUE(world_agrees(w, pw.regions, model, before))
            << w.max_beings << " slots, "
            << pass_text(count, seed, mode, threads, kernel_name(kind), pass);
        // Between passes: a cell written as a script writes it, two slots' regions exchanged
        // as compaction does, a being born into or lost from the table, and the clock moved
        // so that beings wake or fall asleep.
        if (w.number_beings > 0) {
          const std::uint32_t slot = changes() % w.number_beings;
          const std::uint32_t cell = changes() % slow_model::cells;
          const auto value = static_cast<std::uint8_t>(changes());
          brain_cell_write(w, slot, cell, value);
          pw.regions[w.beings[slot].brain][cell] = value;
        }
        const std::uint32_t a = changes() % w.max_beings, b = changes() % w.max_beings;
        std::swap(w.beings[a].brain, w.beings[b].brain);
        if (changes() % 2 == 0 && w.number_beings + 1 < w.max_beings) {
          ++w.number_beings;
        } else if (w.number_beings > 0) {
          --w.number_beings;
        }
        const std::uint16_t minutes[] = {351, 352, 1183, 1184, 0, 700};
        w.land->time = minutes[changes() % 6];
      }
    }
  }
  brain_workers_stop(workers);
}

// The whole pass: the table sizes around the bands of 16, in blocks of 90, 66 and 48 slots;
// every mode (3 and its neighbours, and values beyond); 1, 2, 3 and 8 threads and the caller
// alone; each kernel.
TEST(brain_review, pass_matches_the_model_on_every_table_mode_thread_count_and_kernel) {
  struct block_case {
    std::size_t limit;
    std::uint32_t slots;
    std::vector<std::uint32_t> thread_counts;  // 0: no workers record
  };
  const block_case blocks[] = {
      {SIZE_MAX, 90, {0, 1, 2, 3, 8}},
      {6291456 * 3 / 4, 66, {1, 3}},
      {6291456 * 9 / 16, 48, {2, 8}},
  };
  const std::uint32_t counts_all[] = {0, 1, 15, 16, 17, 22, 32, 33, 47, 48, 65, 66, 89, 90};
  // The long sweep adds every table size from 0 to the slots.
  std::uint32_t case_number = 0;
  for (const block_case& block : blocks) {
    block_limit = block.limit;
    block_allocator_set(limited_block);
    pass_world pw;
    block_allocator_set(nullptr);
    ASSERT_EQ(pw.sim.w.max_beings, block.slots);
    std::vector<std::uint32_t> counts;
    for (std::uint32_t c : counts_all)
      if (c <= block.slots && (block.slots == 90 || c % 16 <= 2 || c + 2 >= block.slots))
        counts.push_back(c);
    if (review_scale() > 1) {
      counts.clear();
      for (std::uint32_t c = 0; c <= block.slots; ++c) counts.push_back(c);
    }
    // The quick run takes every table size on one thread and a few on the others; a long
    // sweep (VELDMOOR_REVIEW_SCALE above 1) takes them all everywhere.
    std::vector<std::uint32_t> few;
    for (std::uint32_t c : counts)
      if (c == 0 || c == 17 || c == 66 || c == block.slots) few.push_back(c);
    for (brain_kernel_kind kind : kernels_here()) {
      for (std::uint32_t threads : block.thread_counts) {
        // With no record the pass picks the best kernel itself; run that once only.
        if (threads == 0 && kind != kernels_here().back()) continue;
        const bool all = review_scale() > 1 || threads == block.thread_counts.front() ||
                         (block.slots == 90 && threads == 1);
        pass_sweep(pw, all ? counts : few, kind, threads, case_number);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  std::printf("brain review: %llu passes over %u tables, %llu live brains compared\n",
              static_cast<unsigned long long>(passes_compared), case_number,
              static_cast<unsigned long long>(brains_compared));
}

// Live brains placed on chosen lanes of the store: only one half of a band, only the tail of
// the last (narrow) band, one lane alone, every other lane; the other regions belong to empty
// slots or frozen beings, so whole halves of bands are held still.
TEST(brain_review, pass_matches_the_model_whichever_lanes_the_live_brains_hold) {
  struct layout_case {
    const char* what;
    std::vector<std::uint32_t> regions;  // held by the live slots, in slot order
    bool frozen_rest;                    // the other slots live too, but frozen
  };
  auto range = [](std::uint32_t first, std::uint32_t end) {
    std::vector<std::uint32_t> r;
    for (std::uint32_t k = first; k < end; ++k) r.push_back(k);
    return r;
  };
  std::vector<std::uint32_t> alternate;
  for (std::uint32_t k = 1; k < 90; k += 2) alternate.push_back(k);
  const std::vector<std::uint32_t> tail = {89, 88};
  const layout_case cases[] = {
      {"upper half of band 0", range(8, 16), false},
      {"lower half of band 2", range(32, 40), false},
      {"tail of the last band", tail, false},
      {"last region alone", {89}, false},
      {"first region alone", {0}, false},
      {"upper half of the last band, the rest frozen", range(88, 90), true},
      {"every other lane", alternate, false},
      {"band 1 whole, reversed",
       {31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16},
       false},
  };
  pass_world pw;
  world& w = pw.sim.w;
  ASSERT_EQ(w.max_beings, 90u);
  std::uint32_t seed = 500;
  for (brain_kernel_kind kind : kernels_here()) {
    for (std::uint32_t threads : {1u, 3u}) {
      brain_workers* workers = brain_workers_start(threads);
      ASSERT_NE(workers, nullptr);
      workers->kernel = kind;
      for (const layout_case& c : cases) {
        world_fill(pw, 0, ++seed);
        std::vector<std::uint32_t> order = c.regions;
        for (std::uint32_t r = 0; r < w.max_beings; ++r)
          if (std::find(c.regions.begin(), c.regions.end(), r) == c.regions.end())
            order.push_back(r);
        for (std::uint32_t slot = 0; slot < w.max_beings; ++slot)
          w.beings[slot].brain = order[slot];
        w.number_beings = static_cast<std::uint32_t>(c.regions.size());
        if (c.frozen_rest) {
          const std::uint16_t frozen[6] = {0, 1024, 0, 0, 1024, 0};
          for (std::uint32_t slot = w.number_beings; slot < w.max_beings - 1; ++slot)
            std::memcpy(w.beings[slot].brain_state, frozen, sizeof frozen);
          w.number_beings = w.max_beings - 1;
        }
        for (std::uint8_t mode : {std::uint8_t{3}, std::uint8_t{2}}) {
          const std::vector<being> before(w.beings, w.beings + w.max_beings);
          std::vector<slow_model::Being> model = model_pass(w, pw.regions, mode);
          brains_cycle(w, static_cast<brain_mode>(mode), workers);
          ASSERT_TRUE(world_agrees(w, pw.regions, model, before))
              << c.what << ": "
              << pass_text(w.number_beings, seed, mode, threads, kernel_name(kind), 0);
        }
      }
      brain_workers_stop(workers);
    }
  }
}

// The pass inside the world cycle: a world opened from a seed and run, its brains held to the
// model cycle after cycle while beings are born, die and move down the table; each mode, on
// the program's threads.
TEST(brain_review, world_cycle_steps_the_brains_as_the_model_does) {
  struct run_case {
    std::uint32_t seed;
    std::uint8_t mode;
    std::uint32_t threads;
    std::uint32_t cycles;
  };
  const run_case cases[] = {
      {42, 3, 1, 24}, {42, 3, 3, 24}, {7, 2, 2, 12}, {7, 1, 8, 12}, {99, 0, 0, 6},
  };
  for (const run_case& c : cases) {
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, c.seed), nullptr);
    sim.engine.brain_mode = static_cast<brain_mode>(c.mode);
    sim.engine.workers = c.threads == 0 ? nullptr : brain_workers_start(c.threads);
    world& w = sim.w;
    // A twin of the world on the calling thread alone: whatever the pass's threads run beside
    // it, the rest of the world must come out the same.
    simulation twin;
    ASSERT_NE(world_open(twin, open_mode::start, c.seed), nullptr);
    twin.engine.brain_mode = sim.engine.brain_mode;
    std::vector<bytes> regions(w.max_beings, bytes(grid_size));
    const std::uint32_t cycles = c.cycles * review_scale();
    for (std::uint32_t cycle = 0; cycle < cycles; ++cycle) {
      for (std::uint32_t r = 0; r < w.max_beings; ++r)
        brain_region_copy_out(w, r, regions[r].data());
      model_pass(w, regions, c.mode);
      const std::uint8_t flags = world_step(sim);
      ASSERT_EQ(flags, world_step(twin)) << "cycle " << cycle;
      ASSERT_EQ(w.number_beings, twin.w.number_beings) << "cycle " << cycle;
      ASSERT_EQ(std::memcmp(w.weather, twin.w.weather, sizeof(weather_grid)), 0)
          << "world seed " << c.seed << ", threads " << c.threads << ", cycle " << cycle
          << ": the weather differs from the one-thread twin's";
      ASSERT_EQ(std::memcmp(w.beings, twin.w.beings, sizeof(being) * w.max_beings), 0)
          << "world seed " << c.seed << ", threads " << c.threads << ", cycle " << cycle
          << ": the being table differs from the one-thread twin's";
      ASSERT_EQ(std::memcmp(w.land, twin.w.land, sizeof(landscape)), 0) << "cycle " << cycle;
      bytes engine(grid_size);
      for (std::uint32_t r = 0; r < w.max_beings; ++r) {
        brain_region_copy_out(w, r, engine.data());
        ASSERT_EQ(engine, regions[r])
            << "world seed " << c.seed << ", mode " << int{c.mode} << ", threads " << c.threads
            << ", cycle " << cycle << ", region " << r << ": "
            << difference_text(engine.data(), regions[r].data(), grid_size);
      }
    }
    brain_workers_stop(sim.engine.workers);
    sim.engine.workers = nullptr;
    world_release(sim);
    world_release(twin);
  }
}

// The mode is not part of a world: opening another one keeps it, and the next cycle uses it.
TEST(brain_review, mode_survives_opening_another_world) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 5), nullptr);
  sim.engine.brain_mode = brain_mode::damped;
  ASSERT_NE(world_open(sim, open_mode::fresh, 6), nullptr);
  EXPECT_EQ(sim.engine.brain_mode, brain_mode::damped);
  world& w = sim.w;
  std::vector<bytes> regions(w.max_beings, bytes(grid_size));
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, regions[r].data());
    EXPECT_EQ(std::count(regions[r].begin(), regions[r].end(), 0), 65536) << "region " << r;
  }
  model_pass(w, regions, 1);
  world_step(sim);
  bytes engine(grid_size);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, engine.data());
    ASSERT_EQ(engine, regions[r]) << "region " << r << ": "
                                  << difference_text(engine.data(), regions[r].data(), grid_size);
  }
  world_release(sim);
}

}  // namespace
