// The example scripts in examples/ run on a real world for a few hundred cycles without an
// error and keep doing what their comments promise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "beings/being.h"
#include "land/landscape.h"
#include "script_fixture.h"
#include "world/world_cycle.h"
#include "world/world_open.h"
#include "world/world_script.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which the test refuses before it loads
// anything.
std::string example_text(const char* name) {
  std::ifstream in(fs::path(VELDMOOR_SOURCE_DIR) / "examples" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture only attaches the log sink; the test opens the world itself, and TearDown releases
// it before the sink is cleared.
class ScriptExamples : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { run_log_sink_set(report.log, traces.sink()); }
  void TearDown() override {
    world_release(sim);
    run_log_sink_set(report.log, {});
  }
  simulation sim;
  diagnostics& report = sim.w.report;
  trace_sink traces;
};

TEST_P(ScriptExamples, RunsThreeHundredCyclesAtMiddayWithoutAnError) {
  std::string text = example_text(GetParam());
  ASSERT_FALSE(text.empty()) << GetParam();
  ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
  sim.w.land->time = 540;  // every being is awake by day
  // The streamed message is evaluated only when the assertion fails, so the first error is not
  // indexed while the list is empty. A failed load must therefore have reported at least one
  // message.
  ASSERT_EQ(script_load(sim, reinterpret_cast<std::uint8_t*>(text.data()),
                        static_cast<std::uint32_t>(text.size())),
            0)
      << reported_errors(report)[0];
  const std::uint32_t population = sim.w.number_beings;
  for (int cycle = 0; cycle < 300; ++cycle) {
    world_step(sim);
    // Checked after each step, so that a failure names the cycle in which the script was dropped.
    ASSERT_NE(sim.engine.loaded_script, nullptr)
        << GetParam() << " dropped at cycle " << cycle << ": " << reported_errors(report)[0];
  }
  EXPECT_TRUE(reported_errors(report).empty());
  EXPECT_EQ(sim.w.number_beings, population);  // everyone eats in time
  for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
    const being& b = sim.w.beings[i];
    // Locations count 64 units to a map cell: a location of 645 lies in cell 10. A height equal to
    // water_line still counts as land.
    EXPECT_GE(topography_height(*sim.w.land, b.location_x / 64, b.location_y / 64), water_line)
        << GetParam() << ": being " << i << " ended in the water";
  }
}

// Each file name becomes one test. GoogleTest allows only letters, digits and underscores in a
// parameter's name, so the suffix is cut at the dot: "high_ground.txt" runs as "high_ground". Two
// examples that differ only after the dot would clash.
INSTANTIATE_TEST_SUITE_P(EveryExample, ScriptExamples,
                         ::testing::Values("follow.txt", "high_ground.txt", "wanderer.txt",
                                           "day_night.txt", "brain_writer.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
