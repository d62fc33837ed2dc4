// The steering pass makes every partner search before it, on the worker threads, and each
// being's steering carries its search on over the children born ahead of it in the pass. The
// pass must steer exactly as steering each being in turn with its whole search at that moment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/being_table.h"
#include "beings/brain_workers.h"
#include "beings/island_fixture.h"
#include "land/landscape.h"
#include "script/script_binding.h"
#include "world/first_generation.h"
#include "world/world_cycle.h"
#include "world/world_open.h"
#include "world/world_script.h"

namespace {

constexpr std::uint32_t thread_counts[] = {1, 2, 3, 8};

// The pools of every thread count; 1 is no pool at all.
struct pools {
  brain_workers* of[std::size(thread_counts)] = {};
  pools() {
    for (std::size_t k = 0; k < std::size(thread_counts); ++k)
      of[k] = thread_counts[k] == 1 ? nullptr : brain_workers_start(thread_counts[k]);
  }
  ~pools() {
    for (brain_workers* p : of) brain_workers_stop(p);
  }
};

// What a steering pass changes.
struct steered {
  std::vector<being> table;
  std::uint32_t number_beings;
  std::uint8_t sighting_flag;
  bool operator==(const steered& other) const {
    return number_beings == other.number_beings && sighting_flag == other.sighting_flag &&
           std::memcmp(table.data(), other.table.data(), table.size() * sizeof(being)) == 0;
  }
};

steered steered_take(const world& w) {
  return {std::vector<being>(w.beings, w.beings + w.max_beings), w.number_beings, w.sighting_flag};
}

void steered_put(world& w, const steered& s) {
  std::memcpy(w.beings, s.table.data(), s.table.size() * sizeof(being));
  w.number_beings = s.number_beings;
  w.sighting_flag = s.sighting_flag;
}

// The pass as the cycle states it, each awake being steered with its whole search at its turn,
// on this thread: the script while one is loaded, dropped at the first run that fails.
void pass_in_turn(simulation& sim) {
  world& w = sim.w;
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    if (being_awake(w, i) == 0) {
      w.beings[i].state = 0;
      continue;
    }
    if (script_run_being(sim.engine.loaded_script, w, i) != 0)
      script_unload(sim.engine.loaded_script, w.report);
    if (sim.engine.loaded_script == nullptr) being_steer(w, i);
  }
}

// From the same state, the pass on every thread count against the pass in turn.
void expect_pass_as_in_turn(simulation& sim, const pools& threads, const std::string& where) {
  world& w = sim.w;
  const steered start = steered_take(w);
  pass_in_turn(sim);
  const steered want = steered_take(w);
  for (std::size_t k = 0; k < std::size(thread_counts); ++k) {
    steered_put(w, start);
    sim.engine.workers = threads.of[k];
    world_steer_pass(sim);
    sim.engine.workers = nullptr;
    EXPECT_TRUE(steered_take(w) == want) << where << ", " << thread_counts[k] << " threads";
  }
}

// Flat land at 150 by day, a female old enough to give birth at its middle.
class SteerPassHand : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    fill(150);
    land->time = 600;
    land->date = 1000;
    w.ratio_female = w.ratio_male = 1;  // a child's sex from the genes alone
    w.selected_being = 0;
  }
  // Facing south, so that beings in the same row are all ahead, whichever side.
  being& put(std::int32_t dx, std::uint16_t genome) {
    return being_add(static_cast<std::uint16_t>(x + dx), y, 64, genome);
  }
  // The pass on every thread count from the table as it stands; each must leave the same.
  void pass_everywhere() {
    const steered start = steered_take(w);
    steered first{};
    for (std::size_t k = 0; k < std::size(thread_counts); ++k) {
      steered_put(w, start);
      sim.engine.workers = threads.of[k];
      world_steer_pass(sim);
      sim.engine.workers = nullptr;
      if (k == 0) first = steered_take(w);
      EXPECT_TRUE(steered_take(w) == first) << thread_counts[k] << " threads";
    }
  }

  void crowd_add(std::uint32_t total);

  static constexpr std::uint16_t x = 64 * 100 + 32;  // the middle of a cell
  static constexpr std::uint16_t y = 64 * 100 + 32;
  static constexpr std::uint16_t female = 3;          // all other genes 0
  static constexpr std::uint16_t male_zero = 0;       // gene 0 = 0: her child has gene 0 = 2
  static constexpr std::uint16_t male_many = 0xFFFE;  // gene 0 = 2, genes 1..7 = 3
  pools threads;
};

// Others far enough apart that none gives birth, up to `total` beings: enough searches for
// the workers to share them out.
void SteerPassHand::crowd_add(std::uint32_t total) {
  for (std::uint32_t k = 0; w.number_beings < total; ++k)
    being_add(static_cast<std::uint16_t>(x + 300 + 64 * (k % 16)),
              static_cast<std::uint16_t>(y + 64 * (k / 16)), static_cast<std::uint8_t>(k * 37),
              static_cast<std::uint16_t>(k * 2654435761u >> 16));
}

TEST_F(SteerPassHand, AChildBornAheadIsTheNearestPartnerOfALaterFemale) {
  for (const bool crowded : {false, true}) {
    w.number_beings = 0;
    put(0, female);     // 0: gives birth to the first child with the male beside her
    put(1, male_zero);  // 1
    put(-1, female);    // 2: the male is 2 units off (too far), the child 1 unit (near enough)
    if (crowded) crowd_add(w.max_beings - 3);
    const std::uint32_t child = w.number_beings;
    pass_everywhere();
    ASSERT_EQ(w.number_beings, child + 2) << crowded;
    EXPECT_EQ(w.beings[child].id_number, 2);  // a male, standing where his mother stands
    EXPECT_NE(w.beings[2].state & state_reproducing, 0) << crowded;
    EXPECT_EQ(w.beings[child + 1].location_x, x - 1);  // the later female's child
  }
}

TEST_F(SteerPassHand, AChildAtTheSameDistanceLosesToTheEarlierSlot) {
  for (const bool crowded : {false, true}) {
    w.number_beings = 0;
    put(0, female);      // 0: gives birth to the first child
    put(1, male_zero);   // 1
    put(-2, male_many);  // 2: 1 unit from the later female, as far as the child
    put(-1, female);     // 3
    if (crowded) crowd_add(w.max_beings - 3);
    const std::uint32_t child = w.number_beings;
    pass_everywhere();
    ASSERT_EQ(w.number_beings, child + 2) << crowded;
    EXPECT_EQ(w.beings[child].id_number, 2);
    // Her child's genes 1..7 are 2: its father carries two copies of each, she none.
    EXPECT_EQ(w.beings[child + 1].id_number >> 2, 0x2AAA) << crowded;
  }
}

TEST_F(SteerPassHand, AChildBornBehindALaterBeingIsNoPartner) {
  for (const bool crowded : {false, true}) {
    w.number_beings = 0;
    put(0, female);     // 0: gives birth to the first child
    put(1, male_zero);  // 1
    // 2: a male west of them, facing west, away from everyone.
    being& away = being_add(static_cast<std::uint16_t>(x - 200), y, 128, male_zero);
    away.speak = 1;
    if (crowded) crowd_add(w.max_beings - 2);
    const std::uint32_t child = w.number_beings;
    pass_everywhere();
    ASSERT_EQ(w.number_beings, child + 1) << crowded;
    EXPECT_EQ(w.beings[2].speak, 0) << crowded;
    EXPECT_EQ(w.beings[2].state & state_speaking, 0) << crowded;
    EXPECT_NE(w.beings[child].state, 0);  // the child, steered in the same pass
  }
}

TEST_F(SteerPassHand, AFullTableStillSteersEveryoneAlike) {
  put(0, female);
  put(1, male_zero);
  put(-1, female);
  crowd_add(w.max_beings - 1);
  pass_everywhere();
  EXPECT_EQ(w.number_beings, w.max_beings - 1);
  EXPECT_NE(w.beings[0].state & state_reproducing, 0);
  EXPECT_NE(w.beings[2].state & state_speaking, 0);
}

// Whole worlds of several seeds, filled or not, each minute through a night and a morning.
TEST(SteerPass, EveryMinuteOfRealWorldsStepsAsInTurn) {
  struct world_case {
    std::uint32_t seed;
    std::uint32_t beings;  // filled with first-generation beings up to this many
  };
  const world_case cases[] = {{42, 0}, {7, 89}, {1234, 60}};
  pools threads;
  for (const world_case& c : cases) {
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, c.seed), nullptr);
    world& w = sim.w;
    random_seed fill = {{3, static_cast<std::uint16_t>(c.seed)}};
    if (c.beings > 0) first_generation_fill(w, fill, c.beings);
    w.land->time = 1100;
    // The beings' own cycle, without the brains (which steer nothing) to keep it quick.
    for (std::uint32_t minute = 0; minute < 720 && w.number_beings > 0; ++minute) {
      beings_move(w);
      beings_remove_dead(w);
      w.sighting_flag = 0;
      if (w.selected_being == -1) break;
      expect_pass_as_in_turn(
          sim, threads, "seed " + std::to_string(c.seed) + " minute " + std::to_string(minute));
      ASSERT_FALSE(testing::Test::HasFailure());
      w.land->time = static_cast<std::uint16_t>((w.land->time + 1) % 1440);
    }
    world_release(sim);
  }
}

// A script steers in place of the searches; once it fails, the beings after it are steered
// with their whole search, as they stand then.
TEST(SteerPass, AScriptAndAScriptDroppedMidPassStepAsInTurn) {
  const std::string scripts[] = {
      "function(being){ facing = facing + 9; speed = 4; }",
      "function(being){ if(current_being == 3){ a = if; } facing = 100; }",
      "function(being){ if(current_being == 40){ a = if; } facing = facing + 64; }",
  };
  pools threads;
  for (const std::string& text : scripts) {
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
    world& w = sim.w;
    random_seed fill = {{5, 42}};
    first_generation_fill(w, fill, 60);
    w.land->time = 600;
    for (std::uint32_t minute = 0; minute < 30; ++minute) {
      beings_move(w);
      beings_remove_dead(w);
      w.sighting_flag = 0;
      const steered start = steered_take(w);
      std::string bytes = text;
      ASSERT_EQ(script_load(sim, reinterpret_cast<std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size())),
                0);
      pass_in_turn(sim);
      const steered want = steered_take(w);
      for (std::size_t k = 0; k < std::size(thread_counts); ++k) {
        steered_put(w, start);
        bytes = text;
        ASSERT_EQ(script_load(sim, reinterpret_cast<std::uint8_t*>(bytes.data()),
                              static_cast<std::uint32_t>(bytes.size())),
                  0);
        sim.engine.workers = threads.of[k];
        world_steer_pass(sim);
        sim.engine.workers = nullptr;
        EXPECT_TRUE(steered_take(w) == want)
            << text << ", minute " << minute << ", " << thread_counts[k] << " threads";
      }
      script_unload(sim.engine.loaded_script, w.report);
      ASSERT_FALSE(testing::Test::HasFailure());
    }
    world_release(sim);
  }
}

}  // namespace
