#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "beings/being.h"
#include "core/world_cycle.h"
#include "core/world_open.h"
#include "core/world_script.h"
#include "land/landscape.h"
#include "script_fixture.h"

namespace {

using messages = std::vector<std::string>;

constexpr std::uint8_t untouched_state = 0xEE;  // a state the built-in steering never leaves

// A world of seed 42 at midday, when every being is awake, in a temporary folder for the log.
class ScriptCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    diagnostics_fresh(report);
    ASSERT_NE(world_open(2, 42), nullptr);
    the_world.land->time = 600;
    ASSERT_GT(the_world.number_beings, 5u);
  }
  void TearDown() override {
    world_release();
    EXPECT_EQ(engine.loaded_script, nullptr);
    report_error(nullptr);
  }
  std::int32_t load(std::string text) {
    return script_load(reinterpret_cast<std::uint8_t*>(text.data()),
                       static_cast<std::uint32_t>(text.size()));
  }
  void mark_states() {
    for (std::uint32_t i = 0; i < the_world.number_beings; ++i)
      the_world.beings[i].state = untouched_state;
  }

  diagnostics report{};
  temp_directory folder{true};
};

TEST_F(ScriptCycle, AFailingScriptIsDroppedAtTheFailingBeing) {
  ASSERT_EQ(
      load("function(being){ if(current_being == 3){ a = if; } speak = 900 + current_being; }"), 0);
  mark_states();
  world_step();
  EXPECT_EQ(engine.loaded_script, nullptr);
  EXPECT_EQ(reported_errors(report), (messages{"First value failed"}));
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(the_world.beings[i].state, untouched_state) << i;  // run by the script
    EXPECT_EQ(the_world.beings[i].speak, 900 + i) << i;
  }
  for (std::uint32_t i = 3; i < the_world.number_beings; ++i) {
    EXPECT_NE(the_world.beings[i].state, untouched_state) << i;  // steered
    EXPECT_LT(the_world.beings[i].speak, 900u) << i;
  }
  mark_states();
  world_step();
  for (std::uint32_t i = 0; i < the_world.number_beings; ++i)
    EXPECT_NE(the_world.beings[i].state, untouched_state) << i;
}

TEST_F(ScriptCycle, AScriptSteersEveryAwakeBeingEveryCycle) {
  ASSERT_EQ(load("function(being){ facing = 64; speed = 3; speak = 7; }"), 0);
  for (int cycle = 0; cycle < 3; ++cycle) {
    mark_states();
    world_step();
    ASSERT_NE(engine.loaded_script, nullptr);
    for (std::uint32_t i = 0; i < the_world.number_beings; ++i) {
      EXPECT_EQ(the_world.beings[i].state, untouched_state);
      EXPECT_EQ(the_world.beings[i].facing, 64);
      EXPECT_EQ(the_world.beings[i].speed, 3);
      EXPECT_EQ(the_world.beings[i].speak, 7);
    }
  }
  EXPECT_TRUE(reported_errors(report).empty());
}

TEST_F(ScriptCycle, OnlyCommentsLoadsThenFailsAtTheFirstBeing) {
  ASSERT_EQ(load("/* a script to come */\n\t "), 0);
  mark_states();
  world_step();
  EXPECT_EQ(engine.loaded_script, nullptr);
  EXPECT_EQ(reported_errors(report), (messages{"No being code"}));
  EXPECT_NE(the_world.beings[0].state, untouched_state);
}

TEST_F(ScriptCycle, LoadRefusals) {
  ASSERT_EQ(load("function(being){ }"), 0);
  script_machine* loaded = engine.loaded_script;
  EXPECT_EQ(script_load(nullptr, 10), -1);
  std::uint8_t byte = 'a';
  EXPECT_EQ(script_load(&byte, 0), -1);
  EXPECT_EQ(reported_errors(report), (messages{"No file allocated *", "No file presented"}));
  EXPECT_EQ(engine.loaded_script, loaded);  // kept
  EXPECT_EQ(load("function(being){ a = 1 ; } ."), -1);
  EXPECT_EQ(engine.loaded_script, nullptr);  // a text that does not compile leaves none
}

TEST_F(ScriptCycle, LoadingOpensTheLogForTheFirstRunOnly) {
  ASSERT_EQ(load("function(being){ a = current_being ; }"), 0);
  ASSERT_TRUE(run_log_is_open(report.log));
  const std::string name = run_log_file_name();
  world_step();
  EXPECT_FALSE(run_log_is_open(report.log));
  std::ifstream in(folder.path / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "function( being ){\n  a = 0 ;\n  }\n");
}

}  // namespace
