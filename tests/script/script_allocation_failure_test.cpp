// Failure injection for script_load: every allocation it makes (the machine, its code buffer,
// its name table, its values and each growth of the code) is refused in turn, over a short
// script and one long enough to grow its code twice. Each refusal gives -1 with no script
// loaded (the one loaded before is released, as any load that does not compile does), the
// message owed (none for the machine's own parts, "Attempted file overwrite" for a refused
// growth), and in the sanitizer build no leaked byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/block_memory.h"
#include "limited_allocator.h"
#include "script_fixture.h"
#include "world/world_cycle.h"
#include "world/world_open.h"
#include "world/world_script.h"

namespace {

std::int32_t load(simulation& sim, std::string text) {
  return script_load(sim, reinterpret_cast<std::uint8_t*>(text.data()),
                     static_cast<std::uint32_t>(text.size()));
}

std::string long_script() {
  std::string text = "function ( being ) {";
  for (int i = 0; i < 3000; ++i) text += " speak = " + std::to_string(i % 100) + " ;";
  return text + " }";
}

class ScriptAllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
    block_allocator_set(nth_refusing_allocator);
  }
  void TearDown() override {
    block_allocator_set(nullptr);
    world_release(sim);
  }
  simulation sim;
};

TEST_F(ScriptAllocationFailure, EveryAllocationRefusedInTurnLeavesNoScriptAndItsMessage) {
  const std::vector<std::string> scripts = {"function ( being ) { speak = 7 ; }", long_script()};
  for (const std::string& text : scripts) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes of script");
    refusing::refuse_at = UINT32_MAX;
    refusing::requests = 0;
    ASSERT_EQ(load(sim, text), 0) << ::testing::PrintToString(reported_errors(sim.w.report));
    const std::uint32_t needed = refusing::requests;
    ASSERT_GE(needed, 4u) << "the machine, its code, its names and its values";
    if (text.size() > 10000) {
      EXPECT_GE(needed, 6u) << "the long script grows its code";
    }

    for (std::uint32_t k = 0; k < needed; ++k) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(needed));
      refusing::refuse_at = UINT32_MAX;
      ASSERT_EQ(load(sim, "function ( being ) { speak = 1 ; }"), 0) << "a script is loaded";
      error_list_clear(sim.w.report);
      refusing::requests = 0;
      refusing::refuse_at = k;
      EXPECT_EQ(load(sim, text), -1);
      EXPECT_EQ(sim.engine.loaded_script, nullptr);
      const std::vector<std::string> errors = reported_errors(sim.w.report);
      if (k < 4) {
        EXPECT_TRUE(errors.empty()) << errors.front();
      } else {
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), "Attempted file overwrite");
      }
      EXPECT_TRUE(nothing_leaked());

      // the world runs on without the script, steered by the built-in behaviour
      refusing::refuse_at = UINT32_MAX;
      world_step(sim);
      EXPECT_EQ(sim.engine.loaded_script, nullptr);
    }
  }
}

}  // namespace
