/*
 * Loads scripts into an opened world and steps it to see who moves each being, the script or the
 * built-in steering. Tests stamp the beings with a state the steering replaces, so a being that
 * still has the stamp after world_step was run by the script. A test loads a text, stamps, steps,
 * then reads the beings, the messages and engine.loaded_script, which is null once a script has
 * been dropped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "beings/being.h"
#include "land/landscape.h"
#include "script_fixture.h"
#include "world/world_cycle.h"
#include "world/world_open.h"
#include "world/world_script.h"

namespace {

using messages = std::vector<std::string>;

constexpr std::uint8_t untouched_state = 0xEE;  // a state the built-in steering never leaves

// A world of seed 42 at midday, when every being is awake, its run log kept in memory.
class ScriptCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    run_log_sink_set(report.log, traces.sink());
    ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
    sim.w.land->time = 600;
    // One test fails its script at being 3 and needs beings behind it that fall to the steering.
    ASSERT_GT(sim.w.number_beings, 5u);
  }
  // Members are destroyed in reverse order, traces before sim, so the sink is cleared while both
  // still exist.
  void TearDown() override {
    world_release(sim);
    EXPECT_EQ(sim.engine.loaded_script, nullptr);
    run_log_sink_set(report.log, {});
  }
  std::int32_t load(std::string text) {
    return script_load(sim, reinterpret_cast<std::uint8_t*>(text.data()),
                       static_cast<std::uint32_t>(text.size()));
  }
  void mark_states() {
    for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) sim.w.beings[i].state = untouched_state;
  }

  simulation sim;
  diagnostics& report = sim.w.report;
  trace_sink traces;
};

// Beings 0 to 2 finish the script and speak 900, 901 and 902. Being 3 enters the if and fails at
// "a = if" before its speak line, so it and all later beings are steered within the same cycle.
TEST_F(ScriptCycle, AFailingScriptIsDroppedAtTheFailingBeing) {
  ASSERT_EQ(
      load("function(being){ if(current_being == 3){ a = if; } speak = 900 + current_being; }"), 0);
  mark_states();
  world_step(sim);
  EXPECT_EQ(sim.engine.loaded_script, nullptr);
  EXPECT_EQ(reported_errors(report), (messages{"First value failed"}));
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sim.w.beings[i].state, untouched_state) << i;  // run by the script
    EXPECT_EQ(sim.w.beings[i].speak, 900 + i) << i;
  }
  for (std::uint32_t i = 3; i < sim.w.number_beings; ++i) {
    EXPECT_NE(sim.w.beings[i].state, untouched_state) << i;  // steered
    EXPECT_LT(sim.w.beings[i].speak, 900u) << i;
  }
  // Stamped again, the first three must now lose the stamp too: no script is left to run them.
  mark_states();
  world_step(sim);
  for (std::uint32_t i = 0; i < sim.w.number_beings; ++i)
    EXPECT_NE(sim.w.beings[i].state, untouched_state) << i;
}

TEST_F(ScriptCycle, AScriptSteersEveryAwakeBeingEveryCycle) {
  ASSERT_EQ(load("function(being){ facing = 64; speed = 3; speak = 7; }"), 0);
  for (int cycle = 0; cycle < 3; ++cycle) {
    mark_states();
    world_step(sim);
    ASSERT_NE(sim.engine.loaded_script, nullptr);
    for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
      EXPECT_EQ(sim.w.beings[i].state, untouched_state);
      EXPECT_EQ(sim.w.beings[i].facing, 64);
      EXPECT_EQ(sim.w.beings[i].speed, 3);
      EXPECT_EQ(sim.w.beings[i].speak, 7);
    }
  }
  EXPECT_TRUE(reported_errors(report).empty());
}

// The load accepts a text without code; the run reports it. The message appears once, not once per
// being, because the script is dropped at being 0.
TEST_F(ScriptCycle, OnlyCommentsLoadsThenFailsAtTheFirstBeing) {
  ASSERT_EQ(load("/* a script to come */\n\t "), 0);
  mark_states();
  world_step(sim);
  EXPECT_EQ(sim.engine.loaded_script, nullptr);
  EXPECT_EQ(reported_errors(report), (messages{"No being code"}));
  EXPECT_NE(sim.w.beings[0].state, untouched_state);
}

TEST_F(ScriptCycle, LoadRefusals) {
  ASSERT_EQ(load("function(being){ }"), 0);
  script_machine* loaded = sim.engine.loaded_script;
  EXPECT_EQ(script_load(sim, nullptr, 10), -1);
  std::uint8_t byte = 'a';
  EXPECT_EQ(script_load(sim, &byte, 0), -1);
  EXPECT_EQ(reported_errors(report), (messages{"No file allocated *", "No file presented"}));
  EXPECT_EQ(sim.engine.loaded_script, loaded);  // kept
  EXPECT_EQ(load("function(being){ a = 1 ; } ."), -1);
  EXPECT_EQ(sim.engine.loaded_script, nullptr);  // a text that does not compile leaves none
}

// The first run of the cycle is that of being 0, hence "a = 0" in the trace; the other beings and
// the second step add no log.
TEST_F(ScriptCycle, LoadingOpensTheLogForTheFirstRunOnly) {
  ASSERT_EQ(load("function(being){ a = current_being ; }"), 0);
  ASSERT_TRUE(run_log_is_open(report.log));
  world_step(sim);
  EXPECT_FALSE(run_log_is_open(report.log));
  world_step(sim);
  ASSERT_EQ(traces.logs.size(), 1u);
  EXPECT_EQ(traces.latest(), "function( being ){\n  a = 0 ;\n  }\n");
}

}  // namespace
