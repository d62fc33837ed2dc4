// The script fuzzer's seed inputs and every kept finding, replayed through the fuzzer's own
// check, so that make test guards them without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/script_run_check.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

namespace fs = std::filesystem;

// Gathers the regular files below both folders at any depth. A folder that does not exist is
// skipped, since iterating over it would throw. Directory order is unspecified, so the paths are
// sorted to replay in the same order each time.
std::vector<fs::path> script_inputs() {
  const fs::path fuzz_folder = fs::path(VELDMOOR_SOURCE_DIR) / "fuzz";
  std::vector<fs::path> inputs;
  for (const fs::path& folder :
       {fuzz_folder / "corpus" / "script_run", fuzz_folder / "regressions"}) {
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(KeptScriptInputs, KeepTheLoaderAndCycleContracts) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 0x5EED0002), nullptr);
  // Taken once, before any input has run; all inputs then share this one world and are checked
  // against the same baseline.
  const script_world_baseline baseline = script_world_baseline_take(sim);
  std::size_t ran = 0;
  std::size_t dropped = 0;
  for (const fs::path& input : script_inputs()) {
    SCOPED_TRACE(input.string());
    std::ifstream in(input, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const script_run_outcome outcome = script_run_check(sim, bytes.data(), bytes.size(), baseline);
    // Relies on the order of the enum: outcomes up to script_dropped pass, and any greater one is
    // a failure.
    EXPECT_LE(outcome, script_dropped) << script_run_outcome_name(outcome);
    ran += outcome == script_ran;
    dropped += outcome == script_dropped;
    EXPECT_EQ(sim.engine.loaded_script, nullptr);
  }
  // the seeds reach both verdicts of a loaded script
  EXPECT_GT(ran, 0u);
  // Both counts would stay 0 if no input were found, so an empty corpus cannot pass unnoticed.
  EXPECT_GT(dropped, 0u);
  world_release(sim);
  run_log_sink_set(sim.w.report.log, {});
}

}  // namespace
