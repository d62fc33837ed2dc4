// The invariant check the world fuzzer and the soak test rely on: it passes a cycled world and
// names each broken invariant, so neither can pass a broken world by checking nothing.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fuzz/world_invariants_check.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

// One way to damage a valid world: breaks changes the world in place, and expected is the outcome
// the check must then give.
struct broken_world_case {
  const char* name;
  std::function<void(world&)> breaks;
  world_invariant_outcome expected;
};

// Starts from a world that passes, so an outcome other than invariants_hold comes from the damage
// of that case. At least two beings are required because the cases and the restore below use slots
// 0 and 1.
TEST(WorldInvariants, HoldAfterCyclesAndNameEachBrokenOne) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 0x1234ABCD), nullptr);
  for (int cycle = 0; cycle < 5; ++cycle) world_step(sim);
  std::vector<bool> seen;
  ASSERT_GT(sim.w.number_beings, 1u);
  ASSERT_EQ(world_invariants_check(sim.w, seen), invariants_hold);

  // Valid region references run from 0 to max_beings - 1, so max_beings is the first one past the
  // end. In the same way number_beings is the first slot past the living, and a count equal to
  // max_beings already breaks the rule that the table is never full.
  const std::vector<broken_world_case> cases = {
      {"two slots hold one region",
       [](world& w) { w.beings[w.max_beings - 1].brain = w.beings[0].brain; },
       invariant_brains_not_a_permutation},
      {"a reference past the last region", [](world& w) { w.beings[0].brain = w.max_beings; },
       invariant_brains_not_a_permutation},
      {"the table full", [](world& w) { w.number_beings = w.max_beings; }, invariant_table_full},
      {"none left, one selected", [](world& w) { w.number_beings = 0; },
       invariant_selection_without_beings},
      {"beings left, none selected", [](world& w) { w.selected_being = -1; },
       invariant_no_selection_with_beings},
      {"a dead slot selected",
       [](world& w) { w.selected_being = static_cast<std::int32_t>(w.number_beings); },
       invariant_selection_out_of_range},
      {"speed 40", [](world& w) { w.beings[w.number_beings - 1].speed = 40; },
       invariant_speed_out_of_range},
      {"location x 16384", [](world& w) { w.beings[0].location_x = 16384; },
       invariant_location_out_of_range},
      {"location y 65535", [](world& w) { w.beings[1].location_y = 65535; },
       invariant_location_out_of_range},
  };
  for (const broken_world_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copying sim.w copies the pointer to the being table but not the records, so the slots that
    // the cases write to are saved one by one. A new case that touches another slot needs that
    // slot saved and restored too.
    const world kept_record = sim.w;
    const being first = sim.w.beings[0];
    const being second = sim.w.beings[1];
    const being last_live = sim.w.beings[sim.w.number_beings - 1];
    const being last_slot = sim.w.beings[sim.w.max_beings - 1];
    c.breaks(sim.w);
    EXPECT_EQ(world_invariants_check(sim.w, seen), c.expected)
        << world_invariant_name(world_invariants_check(sim.w, seen));
    // Passing false as the third argument skips the speed and location ranges, so these worlds
    // must then pass.
    if (c.expected == invariant_speed_out_of_range ||
        c.expected == invariant_location_out_of_range) {
      EXPECT_EQ(world_invariants_check(sim.w, seen, false), invariants_hold)
          << "the ranges are left out on request";
    }
    sim.w.beings[sim.w.max_beings - 1] = last_slot;
    // The saved count is used for the index because a case may have changed the one in sim.w.
    sim.w.beings[kept_record.number_beings - 1] = last_live;
    sim.w.beings[1] = second;
    sim.w.beings[0] = first;
    sim.w.number_beings = kept_record.number_beings;
    sim.w.selected_being = kept_record.selected_being;
    ASSERT_EQ(world_invariants_check(sim.w, seen), invariants_hold);
  }
  world_release(sim);
}

// A world whose beings all died holds the invariants once a cycle has cleared the selection.
TEST(WorldInvariants, AnEmptyWorldHoldsThemAfterItsFirstCycle) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 7), nullptr);
  // Only the count is changed, so selected_being still names slot 0 and the first check fails on
  // that.
  sim.w.number_beings = 0;
  std::vector<bool> seen;
  EXPECT_EQ(world_invariants_check(sim.w, seen), invariant_selection_without_beings)
      << "an open selects slot 0 until the first cycle";
  world_step(sim);
  EXPECT_EQ(world_invariants_check(sim.w, seen), invariants_hold);
  world_release(sim);
}

}  // namespace
