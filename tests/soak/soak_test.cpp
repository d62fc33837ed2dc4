// Long runs: 100 simulated days (144000 cycles) of a world, with the built-in behaviour or an
// example script steering, and after every cycle the world's
// invariants (fuzz/world_invariants_check.h), no allocation inside the cycle, the population
// moved by exactly the births and deaths the cycle counted, and every statistics row of the
// runner equal to the row the being table gives at that cycle.
//
// VELDMOOR_SOAK_DAYS sets another length (a whole number of days, 1 or more), e.g. 1 for a
// quick look or 1000 for a longer soak.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_cells.h"
#include "beings/brain_workers.h"
#include "cli/run_stats.h"
#include "core/block_memory.h"
#include "fuzz/world_invariants_check.h"
#include "land/landscape.h"
#include "soak/allocation_count.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"
#include "world/world_script.h"

namespace {

constexpr std::uint64_t cycles_a_day = 1440;
constexpr std::uint32_t stats_every = 60;  // the runner's default

std::uint64_t soak_days() {
  const char* text = std::getenv("VELDMOOR_SOAK_DAYS");
  if (text == nullptr || *text == 0) return 100;
  char* end = nullptr;
  const unsigned long long days = std::strtoull(text, &end, 10);
  return (*end == 0 && days >= 1) ? days : 100;
}

// The statistics row the being table gives, as the runner writes it.
std::string row_from_table(const simulation& sim, std::uint32_t seed, std::uint64_t cycle,
                           std::uint64_t births, std::uint64_t deaths) {
  const world& w = sim.w;
  std::uint32_t females = 0;
  std::uint32_t awake = 0;
  std::uint64_t energy = 0;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    if (being_gene(w.beings[i], 0) == 3) ++females;
    if (being_awake(w, i) != 0) ++awake;
    energy += w.beings[i].energy;
  }
  const std::uint64_t mean = w.number_beings == 0 ? 0 : energy / w.number_beings;
  return std::to_string(seed) + "," + std::to_string(cycle) + "," + std::to_string(w.land->date) +
         "," + std::to_string(w.land->time) + "," + std::to_string(w.number_beings) + "," +
         std::to_string(females) + "," + std::to_string(w.number_beings - females) + "," +
         std::to_string(awake) + "," + std::to_string(mean) + "," + std::to_string(births) + "," +
         std::to_string(deaths);
}

// The latest row of the statistics text, without its line end.
std::string last_row(const std::string& text) {
  const std::size_t end = text.size() - 1;  // the text ends with a line end
  const std::size_t start = text.rfind('\n', end - 1);
  return text.substr(start + 1, end - start - 1);
}

struct soak_case {
  const char* name;
  std::uint32_t seed;
  const char* script;  // a file of examples/, or none for the built-in behaviour
};

// The example script's text; empty when it cannot be read.
std::string example_text(const char* name) {
  std::ifstream in(std::string(VELDMOOR_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct soak_figures {
  std::uint64_t cycles = 0;
  std::uint64_t rows = 0;
  std::uint64_t births = 0;
  std::uint64_t deaths = 0;
  std::uint32_t population = 0;
  std::uint32_t fewest = UINT32_MAX;
  std::uint32_t most = 0;
};

// The brain pass's threads in the soak runs: the two cores of the smallest machine CI gets.
constexpr std::uint32_t soak_threads = 2;

// FNV-1a over the landscape, the weather and the being table, then every brain region.
std::uint64_t world_fingerprint(const simulation& sim) {
  std::uint64_t hash = 14695981039346656037ull;
  const std::uint8_t* from = sim.engine.block + landscape_offset;
  const std::size_t bytes = being_table_offset - landscape_offset +
                            static_cast<std::size_t>(sim.w.max_beings) * sizeof(being);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ from[i]) * 1099511628211ull;
  return brain_store_hash(sim.w, hash);
}

class Soak : public ::testing::TestWithParam<soak_case> {
 protected:
  void SetUp() override { block_allocator_set(counting_seam); }
  void TearDown() override { block_allocator_set(nullptr); }
};

// Runs the days and stops at the first broken promise, naming the cycle.
void soak_run(simulation& sim, std::uint32_t seed, std::uint64_t days, soak_figures& figures) {
  run_stats stats;
  run_stats_start(stats, sim, true, seed, stats_every);
  std::vector<bool> seen(sim.w.max_beings);
  std::uint64_t births_before = sim.engine.births;
  std::uint64_t deaths_before = sim.engine.deaths;
  std::uint64_t births_at_row = births_before;
  std::uint64_t deaths_at_row = deaths_before;
  std::uint32_t population_before = sim.w.number_beings;
  const std::uint64_t last = days * cycles_a_day;
  for (std::uint64_t cycle = 1; cycle <= last; ++cycle) {
    const std::uint64_t allocated_before = allocation_count();
    world_step(sim);
    const std::uint64_t allocated = allocation_count() - allocated_before;
    ASSERT_EQ(allocated, 0u) << "cycle " << cycle << " allocated";

    const world_invariant_outcome outcome = world_invariants_check(sim.w, seen);
    ASSERT_EQ(outcome, invariants_hold)
        << "cycle " << cycle << ": " << world_invariant_name(outcome);

    const std::uint64_t births = sim.engine.births - births_before;
    const std::uint64_t deaths = sim.engine.deaths - deaths_before;
    ASSERT_EQ(std::uint64_t{population_before} + births,
              std::uint64_t{sim.w.number_beings} + deaths)
        << "cycle " << cycle << ": the population moved by other than its births and deaths";
    births_before = sim.engine.births;
    deaths_before = sim.engine.deaths;
    population_before = sim.w.number_beings;

    run_stats_after_cycle(stats, sim, cycle);
    if (cycle % stats_every == 0) {
      ASSERT_EQ(last_row(stats.text),
                row_from_table(sim, seed, cycle, sim.engine.births - births_at_row,
                               sim.engine.deaths - deaths_at_row))
          << "cycle " << cycle;
      births_at_row = sim.engine.births;
      deaths_at_row = sim.engine.deaths;
      ++figures.rows;
    }
    figures.cycles = cycle;
    if (sim.w.number_beings < figures.fewest) figures.fewest = sim.w.number_beings;
    if (sim.w.number_beings > figures.most) figures.most = sim.w.number_beings;
  }
  figures.population = sim.w.number_beings;
}

TEST_P(Soak, HundredDaysKeepEveryInvariantAfterEveryCycle) {
  const soak_case& c = GetParam();
  const std::uint64_t days = soak_days();
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, c.seed), nullptr);
  sim.engine.workers = brain_workers_start(soak_threads);
  ASSERT_NE(sim.engine.workers, nullptr);
  if (c.script != nullptr) {
    std::string text = example_text(c.script);
    ASSERT_FALSE(text.empty()) << "examples/" << c.script << " could not be read";
    ASSERT_EQ(script_load(sim, reinterpret_cast<std::uint8_t*>(text.data()),
                          static_cast<std::uint32_t>(text.size())),
              0)
        << "examples/" << c.script << " was refused";
  }
  soak_figures figures;
  soak_run(sim, c.seed, days, figures);
  if (c.script != nullptr) {
    EXPECT_NE(sim.engine.loaded_script, nullptr)
        << "examples/" << c.script << " failed in a run and was dropped";
  }
  const std::uint64_t births = sim.engine.births;
  const std::uint64_t deaths = sim.engine.deaths;
  const std::uint32_t threads = brain_workers_threads(sim.engine.workers);
  world_release(sim);
  brain_workers_stop(sim.engine.workers);
  if (HasFatalFailure()) return;
  EXPECT_EQ(figures.cycles, days * cycles_a_day);
  std::printf(
      "soak %s on %u threads: %llu cycles, %llu rows, population %u at the end (%u..%u), "
      "%llu births, %llu deaths\n",
      c.name, threads, static_cast<unsigned long long>(figures.cycles),
      static_cast<unsigned long long>(figures.rows), figures.population, figures.fewest,
      figures.most, static_cast<unsigned long long>(births),
      static_cast<unsigned long long>(deaths));
}

// The three seeds with the built-in behaviour, and with two of the example scripts.
INSTANTIATE_TEST_SUITE_P(
    ThreeSeeds, Soak,
    ::testing::Values(soak_case{"seed42", 42, nullptr},
                      soak_case{"seed5EED0001", 0x5EED0001, nullptr},
                      soak_case{"seed20261222", 20261222, nullptr},
                      soak_case{"seed42_wanderer", 42, "wanderer.txt"},
                      soak_case{"seed5EED0001_wanderer", 0x5EED0001, "wanderer.txt"},
                      soak_case{"seed20261222_wanderer", 20261222, "wanderer.txt"},
                      soak_case{"seed42_follow", 42, "follow.txt"},
                      soak_case{"seed5EED0001_follow", 0x5EED0001, "follow.txt"},
                      soak_case{"seed20261222_follow", 20261222, "follow.txt"}),
    [](const ::testing::TestParamInfo<soak_case>& info) { return std::string(info.param.name); });

// The brain pass gives the same world on one thread and on three: two worlds of the busiest
// seed (its table fills to 89 beings) in step, their fingerprints equal at the end of every day.
TEST(SoakThreads, OneAndThreeThreadsGiveTheSameWorldEveryDay) {
  const std::uint64_t days = soak_days();
  simulation one;
  simulation three;
  ASSERT_NE(world_open(one, open_mode::start, 42), nullptr);
  ASSERT_NE(world_open(three, open_mode::start, 42), nullptr);
  three.engine.workers = brain_workers_start(3);
  ASSERT_NE(three.engine.workers, nullptr);
  std::uint64_t days_equal = 0;
  for (std::uint64_t day = 1; day <= days; ++day) {
    for (std::uint64_t cycle = 0; cycle < cycles_a_day; ++cycle) {
      world_step(one);
      world_step(three);
    }
    ASSERT_EQ(world_fingerprint(one), world_fingerprint(three)) << "day " << day;
    ASSERT_EQ(one.w.number_beings, three.w.number_beings) << "day " << day;
    ++days_equal;
  }
  std::printf("soak threads: %llu days alike on 1 and %u threads, %u beings at the end\n",
              static_cast<unsigned long long>(days_equal),
              brain_workers_threads(three.engine.workers), one.w.number_beings);
  world_release(one);
  world_release(three);
  brain_workers_stop(three.engine.workers);
}

// Where the count test puts what it allocates, so the compiler cannot drop a new with its delete.
void* volatile allocation_sink = nullptr;

// The allocation count sees what it must: a cycle that allocates would be caught.
TEST(SoakAllocationCount, CountsTheSeamAndEveryFormOfNew) {
  block_allocator_set(counting_seam);
  const std::uint64_t before = allocation_count();
  allocation_sink = block_alloc(16);
  block_free(allocation_sink);
  allocation_sink = new int(3);
  delete static_cast<int*>(allocation_sink);
  allocation_sink = new int[5];
  delete[] static_cast<int*>(allocation_sink);
  allocation_sink = new (std::nothrow) double(1.5);
  delete static_cast<double*>(allocation_sink);
  std::string text(200, 'x');  // longer than the string's own buffer
  allocation_sink = text.data();
  EXPECT_EQ(allocation_count() - before, 5u);
  block_allocator_set(nullptr);
}

}  // namespace
