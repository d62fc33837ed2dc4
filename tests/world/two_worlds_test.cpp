// Two simulations on two threads at once: nothing of a world is process-wide, so each runs
// exactly as it does alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "beings/brain_cells.h"
#include "files/world_file.h"
#include "land/world_clock.h"
#include "world/simulation.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

// What a day made of a world: its saved text, every live being's brain, its counters.
struct day_outcome {
  // Stays false when world_open fails; the callers assert on it.
  bool opened = false;
  std::vector<std::uint8_t> saved;
  std::vector<std::uint8_t> brains;
  std::uint64_t births = 0;
  std::uint64_t deaths = 0;
  std::uint8_t errors = 0;
};

// Holds no assertion itself, since it also runs on the test's threads: a failure travels back in
// the outcome.
day_outcome day_run(std::uint32_t seed) {
  day_outcome outcome;
  simulation sim;
  if (world_open(sim, open_mode::start, seed) == nullptr) return outcome;
  outcome.opened = true;
  for (std::uint32_t cycle = 0; cycle < minutes_per_day; ++cycle) world_step(sim);
  text_output text = world_save_text(sim.w);
  // The bytes are copied so that the outcome outlives both the text and the world; a null text
  // leaves saved empty.
  if (text.bytes != nullptr) outcome.saved.assign(text.bytes, text.bytes + text.length);
  text_output_free(text);
  // One stretch of brain_grid_bytes for each live being, in slot order, so slot 2 starts at 2 *
  // brain_grid_bytes. Worlds with different populations give different lengths and compare
  // unequal.
  outcome.brains.resize(static_cast<std::size_t>(sim.w.number_beings) * brain_grid_bytes);
  for (std::uint32_t slot = 0; slot < sim.w.number_beings; ++slot)
    brain_grid_copy_out(sim.w, slot, outcome.brains.data() + std::size_t{slot} * brain_grid_bytes);
  outcome.births = sim.engine.births;
  outcome.deaths = sim.engine.deaths;
  outcome.errors = sim.w.report.errors.error_count;
  world_release(sim);
  return outcome;
}

// A failed ASSERT_TRUE leaves only this function, so the other world is still compared.
void expect_same_day(const day_outcome& alone, const day_outcome& threaded, const char* which) {
  ASSERT_TRUE(threaded.opened) << which;
  EXPECT_TRUE(threaded.saved == alone.saved) << which << ": the saved text differs";
  EXPECT_TRUE(threaded.brains == alone.brains) << which << ": the brain cells differ";
  EXPECT_EQ(threaded.births, alone.births) << which;
  EXPECT_EQ(threaded.deaths, alone.deaths) << which;
  EXPECT_EQ(threaded.errors, 0) << which;
}

TEST(TwoWorlds, EachRunsADayOnItsOwnThreadExactlyAsAlone) {
  const std::uint32_t seeds[2] = {42, 0x5EED0002};
  // The reference days run one after the other on this thread, before either std::thread exists.
  const day_outcome alone[2] = {day_run(seeds[0]), day_run(seeds[1])};
  for (const day_outcome& a : alone) {
    ASSERT_TRUE(a.opened);
    ASSERT_FALSE(a.saved.empty());
    ASSERT_FALSE(a.brains.empty());
  }
  // With two equal worlds, state leaking from one into the other could go unnoticed.
  ASSERT_NE(alone[0].saved, alone[1].saved) << "the two seeds must make two different worlds";

  day_outcome threaded[2];
  // Each thread writes only its own element, and both are read after the joins, so no lock is
  // needed.
  std::thread first([&] { threaded[0] = day_run(seeds[0]); });
  std::thread second([&] { threaded[1] = day_run(seeds[1]); });
  first.join();
  second.join();
  expect_same_day(alone[0], threaded[0], "first world");
  expect_same_day(alone[1], threaded[1], "second world");
}

}  // namespace
