// The fast brain pass against the plain one: the same bytes on random grids, with every kind of
// coefficient triple, every brain mode, frozen and sleeping beings, empty slots and shuffled
// regions; with each kernel the processor runs and on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "beings/being.h"
#include "beings/brain.h"
#include "beings/brain_cells.h"
#include "beings/brain_kernel.h"
#include "beings/brain_workers.h"
#include "bench/naive_brain.h"
#include "core/random.h"
#include "files/world_file.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

constexpr std::size_t grid_bytes = brain_grid_bytes;

std::vector<brain_kernel_kind> kernels_here() {
  std::vector<brain_kernel_kind> kinds = {brain_kernel_kind::portable};
  if (brain_kernel_runs(brain_kernel_kind::avx2)) kinds.push_back(brain_kernel_kind::avx2);
  return kinds;
}

// Every region of the store as plain grids, in region order.
std::vector<std::uint8_t> regions_copy(const world& w) {
  std::vector<std::uint8_t> bytes(std::size_t{w.max_beings} * grid_bytes);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, bytes.data() + r * grid_bytes);
  }
  return bytes;
}

// A table of `count` beings on a flat island at night: fed beings that stand still sleep, the
// others are awake. Triples of every kind, the regions shuffled as compaction leaves them, and
// every region (live or not) filled with random bytes.
void world_populate(world& w, std::uint32_t count, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::memset(landscape_topography(*w.land), 200, map_cells);
  w.land->time = 0;
  w.number_beings = count;
  std::vector<std::uint32_t> regions(w.max_beings);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) regions[r] = r;
  std::shuffle(regions.begin(), regions.end(), generator);
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    being& b = w.beings[i];
    b = being{};
    b.brain = regions[i];
    b.location_x = 1000;
    b.location_y = 1000;
    b.energy = 2000;
    b.speed = static_cast<std::uint8_t>(generator() % 2);
    b.seed = {{static_cast<std::uint16_t>(generator()), static_cast<std::uint16_t>(generator())}};
    for (std::uint32_t half = 0; half < 2; ++half) {
      std::uint16_t t[3];
      switch (generator() % 5) {
        case 0:
          t[0] = 171, t[1] = 0, t[2] = 146;
          break;
        case 1:
          t[0] = 86, t[1] = 501, t[2] = 73;
          break;
        case 2:
          t[0] = 0, t[1] = 1024, t[2] = 0;  // frozen
          break;
        default:
          for (std::uint16_t& c : t) c = static_cast<std::uint16_t>(generator());
          break;
      }
      std::memcpy(&b.brain_state[3 * half], t, sizeof t);
    }
  }
  std::vector<std::uint8_t> grid(grid_bytes);
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    for (std::uint8_t& cell : grid) cell = static_cast<std::uint8_t>(generator());
    brain_grid_copy_in(w, i, grid.data());
  }
}

struct pass_state {
  std::vector<std::uint8_t> regions;
  std::vector<random_seed> seeds;
};

pass_state pass_state_of(const world& w) {
  pass_state s{regions_copy(w), {}};
  for (std::uint32_t i = 0; i < w.max_beings; ++i) s.seeds.push_back(w.beings[i].seed);
  return s;
}

void pass_state_restore(world& w, const pass_state& s) {
  std::vector<std::uint8_t> grid(grid_bytes);
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    brain_grid_copy_in(w, i, s.regions.data() + w.beings[i].brain * grid_bytes);
    w.beings[i].seed = s.seeds[i];
  }
}

// What the plain pass makes of `start` in `cycles` cycles.
pass_state naive_passes(const world& w, const pass_state& start, std::uint8_t mode, int cycles) {
  pass_state s = start;
  std::vector<std::uint8_t> grids(std::size_t{w.number_beings} * grid_bytes);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    std::memcpy(grids.data() + i * grid_bytes, s.regions.data() + w.beings[i].brain * grid_bytes,
                grid_bytes);
  }
  for (int c = 0; c < cycles; ++c) naive_brains_cycle(w, mode, grids.data(), s.seeds.data());
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    std::memcpy(s.regions.data() + w.beings[i].brain * grid_bytes, grids.data() + i * grid_bytes,
                grid_bytes);
  }
  return s;
}

class BrainPass : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world_allocate(sim), nullptr); }
  void TearDown() override { world_block_release(sim); }
  simulation sim;
};

TEST_F(BrainPass, MatchesThePlainPassForEveryModeKernelAndThreadCount) {
  world& w = sim.w;
  ASSERT_EQ(w.max_beings, 90u);
  // 89 fills every band; 9 leaves whole bands and half bands with nothing to step; 27 ends in
  // the middle of the second band's upper half.
  for (std::uint32_t count : {89u, 9u, 27u}) {
    world_populate(w, count, 1000 + count);
    const pass_state start = pass_state_of(w);
    for (std::uint8_t mode : {3, 2, 1, 0, 200}) {
      const pass_state want = naive_passes(w, start, mode, 2);
      for (brain_kernel_kind kind : kernels_here()) {
        for (std::uint32_t threads : {1u, 2u, 3u, 8u}) {
          brain_workers* workers = brain_workers_start(threads);
          ASSERT_NE(workers, nullptr);
          workers->kernel = kind;
          pass_state_restore(w, start);
          brains_cycle(w, static_cast<brain_mode>(mode), workers);
          brains_cycle(w, static_cast<brain_mode>(mode), workers);
          brain_workers_stop(workers);
          const std::string where =
              std::to_string(count) + " beings, mode " + std::to_string(mode) + ", kernel " +
              std::to_string(static_cast<int>(kind)) + ", " + std::to_string(threads) + " threads";
          const pass_state got = pass_state_of(w);
          for (std::uint32_t r = 0; r < w.max_beings; ++r) {
            ASSERT_EQ(std::memcmp(got.regions.data() + r * grid_bytes,
                                  want.regions.data() + r * grid_bytes, grid_bytes),
                      0)
                << "region " << r << ", " << where;
          }
          for (std::uint32_t i = 0; i < w.max_beings; ++i) {
            ASSERT_EQ(got.seeds[i].w[0], want.seeds[i].w[0]) << "slot " << i << ", " << where;
            ASSERT_EQ(got.seeds[i].w[1], want.seeds[i].w[1]) << "slot " << i << ", " << where;
          }
        }
      }
    }
  }
}

TEST_F(BrainPass, EachKernelStepsEveryBandShapeAsThePlainRule) {
  // One band of 8, narrower bands (the last band of a store), a single lane, and two or three
  // bands side by side, a narrow one among them; with every lane stepping, with a band whose lanes
  // are all held still, and with held-still lanes among stepped ones. Each lane has its own triple
  // and comes out as its brain stepped alone, or untouched when held still. Triples of any size;
  // small ones (value and previous weights below 2^15, which the AVX2 kernel forms with 16-bit
  // multiplies), the largest such among them; and small ones but for one lane just past the limit
  // in each weight.
  std::mt19937 generator(5);
  const auto triple_draw = [&](int sizes, std::uint32_t k, std::uint16_t t[3]) {
    t[0] = static_cast<std::uint16_t>(generator());
    if (sizes == 0) {
      t[1] = static_cast<std::uint16_t>(generator());
      t[2] = static_cast<std::uint16_t>(generator());
    } else if (k == 0) {
      t[1] = 0, t[2] = sizes == 1 ? 32767 : 32768;  // c1 + c2 and c2 at the limit, or past it
    } else if (k == 1) {
      t[1] = sizes == 1 ? 32766 : 32767, t[2] = 1;  // c1 + c2 at the limit, or past it
    } else {
      t[1] = static_cast<std::uint16_t>(generator() % 16384);
      t[2] = static_cast<std::uint16_t>(generator() % 16384);
    }
  };
  struct shape {
    std::uint32_t strides[3];
    std::uint32_t count;
    std::uint32_t held[3];  // bit k: lane k of that band is held still
  };
  const shape shapes[] = {
      {{8}, 1, {}},
      {{5}, 1, {}},
      {{2}, 1, {}},
      {{1}, 1, {}},
      {{8}, 1, {0x96}},
      {{8, 8}, 2, {}},
      {{8, 8}, 2, {0, 0xFF}},
      {{8, 8}, 2, {0xFF, 0}},
      {{8, 8}, 2, {0x21, 0x84}},
      {{8, 2}, 2, {0, 0x2}},
      {{8, 1}, 2, {}},
      {{8, 3}, 2, {}},
      {{2, 8}, 2, {0x1, 0x10}},
      {{1, 8}, 2, {}},
      {{8, 8, 8}, 3, {0, 0x40, 0}},
      {{8, 8, 8}, 3, {0, 0, 0xFF}},
      {{8, 8, 2}, 3, {}},
      {{8, 8, 1}, 3, {0x3, 0, 0}},
      {{8, 8, 6}, 3, {0x10, 0, 0x4}},
      {{8, 2, 8}, 3, {}},
  };
  for (brain_kernel_kind kind : kernels_here()) {
    for (const shape& sh : shapes) {
      for (int sizes : {0, 1, 2}) {
        std::vector<std::uint8_t> store[3];
        std::vector<std::vector<std::uint8_t>> want[3];
        brain_lane_weights weights[3][8];
        brain_sweep_band bands[3];
        for (std::uint32_t j = 0; j < sh.count; ++j) {
          const std::uint32_t stride = sh.strides[j];
          const std::size_t half = std::size_t{stride} * 32768 + 64;
          store[j].resize(2 * half);
          for (std::uint8_t& cell : store[j]) cell = static_cast<std::uint8_t>(generator());
          want[j].assign(stride, std::vector<std::uint8_t>(grid_bytes));
          for (std::uint32_t k = 0; k < 8; ++k) {
            weights[j][k] = brain_lane_weights_still();
            if (k >= stride) continue;
            for (std::uint32_t i = 0; i < 32768; ++i) {
              want[j][k][i] = store[j][i * stride + k];
              want[j][k][32768 + i] = store[j][half + i * stride + k];
            }
            if ((sh.held[j] >> k & 1) != 0) continue;
            std::uint16_t t[3];
            triple_draw(sizes, k, t);
            weights[j][k] = brain_lane_weights_make(t[0], t[1], t[2]);
            naive_brain_step(want[j][k].data(), t[0], t[1], t[2]);
          }
          bands[j] = {store[j].data(), store[j].data() + half, stride, weights[j]};
        }
        const std::vector<std::uint8_t> before[3] = {store[0], store[1], store[2]};
        brain_bands_step(kind, bands, sh.count);
        for (std::uint32_t j = 0; j < sh.count; ++j) {
          const std::uint32_t stride = sh.strides[j];
          const std::size_t half = std::size_t{stride} * 32768 + 64;
          const std::string where =
              "kernel " + std::to_string(int(kind)) + " strides " + std::to_string(sh.strides[0]) +
              "," + std::to_string(sh.strides[1]) + "," + std::to_string(sh.strides[2]) +
              " sizes " + std::to_string(sizes) + " band " + std::to_string(j);
          for (std::uint32_t k = 0; k < stride; ++k) {
            for (std::uint32_t i = 0; i < 32768; ++i) {
              ASSERT_EQ(store[j][i * stride + k], want[j][k][i])
                  << where << " lane " << k << " cell " << i;
              ASSERT_EQ(store[j][half + i * stride + k], want[j][k][32768 + i])
                  << where << " lane " << k << " previous cell " << i;
            }
          }
          // the pads after each half are only read
          for (std::size_t at = std::size_t{stride} * 32768; at < half; ++at) {
            ASSERT_EQ(store[j][at], before[j][at]) << where << " " << at;
            ASSERT_EQ(store[j][half + at], before[j][half + at]) << where << " " << at;
          }
        }
      }
    }
  }
}

// A saved world, every live brain and the weather after some hours of world time.
std::vector<std::uint8_t> world_run(brain_workers* workers, std::uint32_t cycles) {
  simulation sim;
  sim.engine.workers = workers;
  std::vector<std::uint8_t> out;
  if (world_open(sim, open_mode::start, 9090) == nullptr) return out;
  for (std::uint32_t c = 0; c < cycles; ++c) world_step(sim);
  text_output saved = world_save_text(sim.w);
  if (saved.bytes != nullptr) out.assign(saved.bytes, saved.bytes + saved.length);
  text_output_free(saved);
  std::vector<std::uint8_t> grid(grid_bytes);
  for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
    brain_grid_copy_out(sim.w, i, grid.data());
    out.insert(out.end(), grid.begin(), grid.end());
  }
  // The weather steps beside the brain pass on the calling thread.
  const auto* weather = reinterpret_cast<const std::uint8_t*>(sim.w.weather);
  out.insert(out.end(), weather, weather + sizeof(weather_grid));
  world_release(sim);
  return out;
}

TEST(BrainThreads, WorldsAreTheSameOnAnyNumberOfThreads) {
  const std::vector<std::uint8_t> alone = world_run(nullptr, 240);
  ASSERT_GT(alone.size(), grid_bytes);
  for (std::uint32_t threads : {1u, 2u, 3u, 8u}) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    EXPECT_EQ(brain_workers_threads(workers), threads);
    const std::vector<std::uint8_t> got = world_run(workers, 240);
    brain_workers_stop(workers);
    EXPECT_TRUE(got == alone) << threads << " threads";
  }
}

// After a pass, each being's band names the thread that stepped it: one thread a band, the
// runs of neighbouring bands going to the threads from the last down; a band of frozen brains,
// a slot past the table and a pass without workers name none.
TEST_F(BrainPass, EachBandNamesTheThreadThatSteppedIt) {
  constexpr std::uint32_t band_regions = 8;  // the store keeps eight regions a band
  world& w = sim.w;
  world_populate(w, 90, 11);
  // The first band's brains frozen, awake and asleep.
  for (std::uint32_t i = 0; i < w.max_beings; ++i) {
    if (w.beings[i].brain >= band_regions) continue;
    const std::uint16_t frozen[6] = {0, 1024, 0, 0, 1024, 0};
    std::memcpy(w.beings[i].brain_state, frozen, sizeof frozen);
  }
  for (std::uint32_t threads : {2u, 3u, 8u}) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    EXPECT_EQ(brain_pass_owner(w, workers, 0), brain_owner_any) << "before any pass";
    brains_cycle(w, brain_mode::triple, workers);
    std::vector<std::uint32_t> owner_of_band(w.max_beings / band_regions + 1, 999);
    for (std::uint32_t i = 0; i < w.max_beings; ++i) {
      const std::uint32_t band = w.beings[i].brain / band_regions;
      const std::uint8_t owner = brain_pass_owner(w, workers, i);
      if (band == 0) {
        EXPECT_EQ(owner, brain_owner_any) << threads << " threads, slot " << i;
        continue;
      }
      ASSERT_LT(owner, threads) << threads << " threads, slot " << i;
      if (owner_of_band[band] == 999) owner_of_band[band] = owner;
      EXPECT_EQ(owner, owner_of_band[band]) << threads << " threads, band " << band;
    }
    // Later bands go to the same thread or an earlier one, and every thread gets some.
    std::vector<bool> used(threads, false);
    for (std::uint32_t band = 2; band < owner_of_band.size(); ++band) {
      EXPECT_LE(owner_of_band[band], owner_of_band[band - 1]) << threads << " threads, " << band;
      used[owner_of_band[band]] = true;
    }
    used[owner_of_band[1]] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), true), static_cast<long>(threads))
        << threads << " threads";
    EXPECT_EQ(brain_pass_owner(w, workers, w.max_beings), brain_owner_any);
    brain_workers_stop(workers);
  }
  EXPECT_EQ(brain_pass_owner(w, nullptr, 5), brain_owner_any);
}

TEST(BrainThreads, OneThreadStartsNoWorkerAndEveryUnitRunsOnce) {
  brain_workers* one = brain_workers_start(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->threads, 0u);
  brain_workers_stop(one);
  EXPECT_EQ(brain_workers_threads(nullptr), 1u);
  EXPECT_GE(brain_threads_default(), 1u);
  EXPECT_LE(brain_threads_default(), 8u);

  // Many jobs in a row, each unit counted: none lost, none run twice.
  brain_workers* workers = brain_workers_start(4);
  ASSERT_NE(workers, nullptr);
  struct counts {
    std::uint32_t runs[40];
  } c{};
  for (std::uint32_t job = 0; job < 300; ++job) {
    const std::uint32_t units = 1 + job % 40;
    brain_workers_run(workers, {[](void* context, std::uint32_t unit) {
                                  static_cast<counts*>(context)->runs[unit] += 1;
                                },
                                &c, units});
  }
  brain_workers_stop(workers);
  for (std::uint32_t u = 0; u < 40; ++u) {
    std::uint32_t want = 0;
    for (std::uint32_t job = 0; job < 300; ++job) want += u < 1 + job % 40 ? 1 : 0;
    EXPECT_EQ(c.runs[u], want) << "unit " << u;
  }
}

TEST(BrainThreads, WorkersAndCallerAsleepAreWokenForEveryJob) {
  // Jobs far apart, so the workers have gone to sleep before each, and units long enough that
  // the caller goes to sleep waiting for them: a wake-up lost on either side hangs the job.
  brain_workers* workers = brain_workers_start(4);
  ASSERT_NE(workers, nullptr);
  struct counts {
    std::atomic<std::uint32_t> runs[8] = {};
  } c;
  for (std::uint32_t job = 0; job < 12; ++job) {
    std::this_thread::sleep_for(std::chrono::milliseconds(job % 2 == 0 ? 3 : 0));
    brain_job slow = {[](void* context, std::uint32_t unit) {
                        if (unit % 4 == 3)
                          std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        static_cast<counts*>(context)->runs[unit].fetch_add(1);
                      },
                      &c, 8};
    brain_workers_run(workers, slow);
    for (std::uint32_t u = 0; u < 8; ++u) ASSERT_EQ(c.runs[u].load(), job + 1) << "unit " << u;
  }
  brain_workers_stop(workers);
}

TEST(BrainThreads, JobsForAnyParticipantAmongOwnedOnesRunEveryUnitOnce) {
  // Every third job's units go to whoever comes first; the jobs after it have owners again.
  brain_workers* workers = brain_workers_start(5);
  ASSERT_NE(workers, nullptr);
  struct counts {
    std::atomic<std::uint32_t> runs[64] = {};
  } c;
  std::uint32_t want[64] = {};
  for (std::uint32_t n = 0; n < 600; ++n) {
    brain_job job = {[](void* context, std::uint32_t unit) {
                       static_cast<counts*>(context)->runs[unit].fetch_add(1);
                     },
                     &c, 1 + (n * 7) % 64};
    job.any_participant = n % 3 == 0;
    brain_workers_run(workers, job);
    for (std::uint32_t u = 0; u < job.units; ++u) ++want[u];
  }
  brain_workers_stop(workers);
  for (std::uint32_t u = 0; u < 64; ++u) EXPECT_EQ(c.runs[u].load(), want[u]) << "unit " << u;
}

TEST(BrainThreads, AnOwnerHeldUpOnOneUnitLosesItsNextToTheOthers) {
  // Participant 1 owns units 0 and 1 and takes 0 first, which cannot finish before unit 1 has
  // run: only another thread taking unit 1 from its late owner ends the job. The beside work
  // runs once on the caller.
  brain_workers* workers = brain_workers_start(3);
  ASSERT_NE(workers, nullptr);
  ASSERT_EQ(brain_workers_threads(workers), 3u);
  struct held_up {
    std::atomic<bool> second_done{false};
    std::atomic<bool> gave_up{false};
    std::atomic<std::uint32_t> runs[3] = {};
    std::atomic<std::uint32_t> beside{0};
  };
  // Late by the usual rule, and by a job's own lateness.
  for (std::uint32_t round = 0; round < 40; ++round) {
    held_up h;
    const std::uint8_t owners[3] = {1, 1, 2};
    brain_job job{[](void* context, std::uint32_t unit) {
                    held_up& h = *static_cast<held_up*>(context);
                    if (unit == 0) {
                      const auto until =
                          std::chrono::steady_clock::now() + std::chrono::seconds(10);
                      while (!h.second_done.load() && std::chrono::steady_clock::now() < until) {
                        std::this_thread::yield();
                      }
                      if (!h.second_done.load()) h.gave_up.store(true);
                    }
                    if (unit == 1) h.second_done.store(true);
                    h.runs[unit].fetch_add(1);
                  },
                  &h, 3, owners};
    job.beside = [](void* context) { static_cast<held_up*>(context)->beside.fetch_add(1); };
    job.beside_context = &h;
    job.late_ns = round % 2 == 0 ? 0 : 20000;
    brain_workers_run(workers, job);
    EXPECT_FALSE(h.gave_up.load()) << "round " << round;
    for (std::uint32_t u = 0; u < 3; ++u) EXPECT_EQ(h.runs[u].load(), 1u) << "unit " << u;
    EXPECT_EQ(h.beside.load(), 1u);
  }
  brain_workers_stop(workers);
}

TEST(BrainThreads, AThreadOutOfUnitsTakesTheLastOnesAnOwnerAtWorkHasNotStarted) {
  // Participant 1 owns every unit and takes them in order; unit 0 cannot finish before unit 3
  // has run. The job's lateness is far beyond the test, so only the caller, which has no unit
  // of its own, taking the units not started, the last first, ends it. The caller joins once
  // unit 0 has started (its beside work waits for that), so unit 3 is the first it runs.
  brain_workers* workers = brain_workers_start(2);
  ASSERT_NE(workers, nullptr);
  ASSERT_EQ(brain_workers_threads(workers), 2u);
  struct held_up {
    std::atomic<bool> first_started{false};
    std::atomic<bool> last_done{false};
    std::atomic<bool> gave_up{false};
    std::atomic<std::uint32_t> started{0};
    std::atomic<std::uint32_t> runs[4] = {};
    std::uint32_t order[4] = {};
    std::thread::id ran_on[4];
  };
  for (std::uint32_t round = 0; round < 20; ++round) {
    held_up h;
    const std::uint8_t owners[4] = {1, 1, 1, 1};
    brain_job job{[](void* context, std::uint32_t unit) {
                    held_up& h = *static_cast<held_up*>(context);
                    h.order[unit] = h.started.fetch_add(1);
                    h.ran_on[unit] = std::this_thread::get_id();
                    if (unit == 0) {
                      h.first_started.store(true);
                      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                      while (!h.last_done.load() && std::chrono::steady_clock::now() < until) {
                        std::this_thread::yield();
                      }
                      if (!h.last_done.load()) h.gave_up.store(true);
                    }
                    if (unit == 3) h.last_done.store(true);
                    h.runs[unit].fetch_add(1);
                  },
                  &h, 4, owners};
    job.beside = [](void* context) {
      held_up& h = *static_cast<held_up*>(context);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!h.first_started.load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
      if (!h.first_started.load()) h.gave_up.store(true);
    };
    job.beside_context = &h;
    job.late_ns = 3600ull * 1000000000ull;
    job.share_queued = true;
    brain_workers_run(workers, job);
    ASSERT_FALSE(h.gave_up.load()) << "round " << round;
    for (std::uint32_t u = 0; u < 4; ++u) EXPECT_EQ(h.runs[u].load(), 1u) << "unit " << u;
    ASSERT_EQ(h.ran_on[3], std::this_thread::get_id()) << "round " << round;
    for (std::uint32_t u = 0; u < 3; ++u) {
      if (h.ran_on[u] == std::this_thread::get_id()) {
        EXPECT_GT(h.order[u], h.order[3]) << "round " << round << ", unit " << u;
      }
    }
  }
  brain_workers_stop(workers);
}

}  // namespace
