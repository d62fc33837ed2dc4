// The runner's brain dump held to the slow model: the runner steps a world on its own threads,
// the test steps the same world in this process with every cycle's brains checked against the
// model, and the dumped bytes must be that world's live grids in slot order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "land/landscape.h"
#include "review/brain_slow_model.h"
#include "review/model_world.h"
#include "review/review_cases.h"
#include "world/simulation.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

#ifdef VELDMOOR_CLI_PATH
#include "cli/cli_process.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

using namespace review;

// The model's pass over the live beings of `w` on copies of their regions; the copies are
// compared with the engine's regions after the engine's cycle.
void model_cycle_check(simulation& sim, std::uint32_t cycle) {
  world& w = sim.w;
  std::vector<bytes> regions(w.max_beings, bytes(grid_size));
  for (std::uint32_t r = 0; r < w.max_beings; ++r) brain_region_copy_out(w, r, regions[r].data());
  std::vector<slow_model::Being> beings = model_beings(w, regions);
  slow_model::brains_cycle(model_land(w), beings, 3);
  world_step(sim);
  bytes engine(grid_size);
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    brain_region_copy_out(w, r, engine.data());
    ASSERT_EQ(engine, regions[r]) << "cycle " << cycle << ", region " << r << ": "
                                  << difference_text(engine.data(), regions[r].data(), grid_size);
  }
}

TEST(brain_review, runner_dumps_the_brains_the_model_gives_on_any_thread_count) {
  const std::uint32_t cycles = 60;
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
  for (std::uint32_t cycle = 0; cycle < cycles; ++cycle) {
    model_cycle_check(sim, cycle);
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::string expected;
  bytes grid(grid_size);
  for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
    brain_grid_copy_out(sim.w, i, grid.data());
    expected.append(reinterpret_cast<const char*>(grid.data()), grid.size());
  }
  ASSERT_GT(sim.w.number_beings, 16u);  // more than one band of brains
  world_release(sim);

  for (const char* threads : {"1", "2", "3", "8"}) {
    temp_directory folder;
    const cli_result result =
        cli_run(folder.path, {"run", "--seed", "42", "--cycles", std::to_string(cycles), "--quiet",
                              "--threads", threads, "--dump-brains", "brains.bin"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string dumped = file_text(folder.path / "brains.bin");
    ASSERT_EQ(dumped.size(), expected.size()) << threads << " threads";
    EXPECT_TRUE(dumped == expected) << threads << " threads: the dump differs from the model's";
  }
}

}  // namespace
#endif
