#include "beings/control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "world/simulation.h"
#include "world/world_block.h"

namespace {

// Three beings in a fresh world, the middle one selected, the Brain view at its start tilt.
class Control : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    place(0, 64 * 10, 64 * 10, 0);
    place(1, 64 * 100, 64 * 100, 64);
    place(2, 64 * 200, 64 * 50, 128);
    sim.w.number_beings = 3;
    sim.w.selected_being = 1;
    sim.engine.view.about_shown = 0;
    sim.engine.view.tilt = 118;
  }
  void TearDown() override {
    sim.engine.view.about_shown = 0;
    sim.engine.view.tilt = 118;
    world_block_release(sim);
  }

  void place(std::uint32_t slot, std::uint16_t x, std::uint16_t y, std::uint8_t facing) {
    being& b = sim.w.beings[slot];
    b.location_x = x;
    b.location_y = y;
    b.facing = facing;
    b.energy = 3000;
    b.speed = 7;
  }

  // Everything a command may touch, to see that it touched nothing.
  struct snapshot {
    std::vector<std::uint8_t> table;
    std::int32_t selected;
    std::int32_t tilt;
    std::uint8_t about;
    bool operator==(const snapshot&) const = default;
  };
  snapshot take() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(sim.w.beings);
    return {std::vector<std::uint8_t>(bytes, bytes + 40 * sim.w.max_beings), sim.w.selected_being,
            sim.engine.view.tilt, sim.engine.view.about_shown};
  }

  // The selected being as a given nudge leaves it, for commands that must nudge exactly so.
  being nudged(std::int32_t amount, std::int32_t mode) {
    being b = sim.w.beings[sim.w.selected_being];
    being_nudge(b, amount, static_cast<nudge_kind>(mode));
    return b;
  }
  static void expect_same_place(const being& got, const being& want) {
    EXPECT_EQ(got.location_x, want.location_x);
    EXPECT_EQ(got.location_y, want.location_y);
    EXPECT_EQ(got.facing, want.facing);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.energy, want.energy);
  }
  being& selected() { return sim.w.beings[sim.w.selected_being]; }

  simulation sim;
};

TEST(PointerZone, DiagonalsAndHalves) {
  struct zone_case {
    std::uint32_t view;
    std::int32_t x, y, force, zone;
  };
  const zone_case cases[] = {
      {2, 200, 128, 0, 4},  // right
      {2, 128, 10, 0, 2},   // top
      {2, 10, 128, 0, 3},   // left
      {2, 128, 250, 0, 1},  // bottom
      {2, 200, 200, 0, 1},  // x = y in the lower half: bottom
      {2, 50, 50, 0, 3},    // x = y in the upper half: left
      {2, 200, 56, 0, 2},   // x + y = 256 in the right half: top
      {2, 56, 200, 0, 3},   // x + y = 256 in the left half: left
      {2, 128, 128, 0, 3},  // the centre lies on both diagonals
      {2, 0, 0, 0, 3},
      {2, 255, 0, 0, 2},
      {2, 255, 255, 0, 1},
      {2, 0, 255, 0, 3},
      {1, 10, 127, 0, 6},
      {1, 10, 128, 0, 5},
      {0, 10, 10, 0, 7},
      {3, 255, 255, 0, 7},
      {9, 1, 1, 0, 7},
      {2, 256, 10, 0, 0},  // outside, not forced
      {1, 10, -1, 0, 0},
      {3, -1, 300, 0, 0},
      {2, 300, 10, 1, 4},  // forced: still classified
      {1, 10, -5, 1, 6},
      {3, -1, 300, 1, 7},
      {2, INT32_MAX, INT32_MAX, 1, 1},
      {2, INT32_MIN, INT32_MAX, 1, 3},
  };
  for (const zone_case& c : cases) {
    EXPECT_EQ(pointer_zone(c.view, c.x, c.y, c.force), c.zone)
        << "view " << c.view << " at " << c.x << ", " << c.y << " force " << c.force;
  }
}

TEST_F(Control, WithNothingSelectedEveryCommandDoesNothing) {
  // No selection at all, and the state of a world read with no beings: slot 0 selected in an
  // empty table. Neither has a being to act on. (The Brain view's tilt belongs to no being; the
  // empty table keeps it, see the test below.)
  struct no_being {
    std::int32_t selected;
    std::uint32_t number;
  };
  for (no_being n : {no_being{-1, 3}, no_being{0, 0}}) {
    sim.w.selected_being = n.selected;
    sim.w.number_beings = n.number;
    const snapshot before = take();
    for (std::uint32_t view = 0; view < 4; ++view) {
      if (view == view_brain && n.selected >= 0) continue;
      for (std::int32_t held = 0; held < 2; ++held) {
        for (std::int32_t xy : {10, 128, 200, 255}) {
          EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view, xy, 255 - xy, held), 0)
              << view << " " << xy;
          EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view, 64 * 10 >> 6, 64 * 10 >> 6, held),
                    0);
        }
      }
      for (std::int32_t key = key_left; key <= key_down; ++key) {
        EXPECT_EQ(key_command(sim.w, sim.engine.view, view, key), 0) << view << " " << key;
        EXPECT_EQ(key_command(sim.w, sim.engine.view, view, key + key_control), 0)
            << view << " " << key;
      }
    }
    EXPECT_EQ(take(), before);
  }
}

TEST_F(Control, SelectionOutsideTheTableStillTiltsPicksAndSteps) {
  // A world read with no beings keeps slot 0 selected until its first cycle. The Brain view's
  // tilt belongs to no being, so it still follows the pointer; next and previous stay put.
  sim.w.selected_being = 0;
  sim.w.number_beings = 0;
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_brain, 100, 10, 0), 0);
  EXPECT_EQ(sim.engine.view.tilt, 119);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_brain, 100, 200, 1), 0);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_brain, 100, 200, 0), 0);
  EXPECT_EQ(sim.engine.view.tilt, 117);
  EXPECT_EQ(key_command(sim.w, sim.engine.view, view_meters, key_up + key_control), 0);
  EXPECT_EQ(key_command(sim.w, sim.engine.view, view_meters, key_down + key_control), 0);
  EXPECT_EQ(sim.w.selected_being, 0);

  // A selection past the live beings has no being to move, but the table still offers beings
  // to pick on the Map and to step to with next and previous.
  sim.w.number_beings = 3;
  struct stale_case {
    std::int32_t key, to;
  };
  for (stale_case c :
       {stale_case{key_up + key_control, 0}, stale_case{key_down + key_control, 1}}) {
    sim.w.selected_being = 5;
    EXPECT_EQ(key_command(sim.w, sim.engine.view, view_meters, c.key), 13) << c.key;
    EXPECT_EQ(sim.w.selected_being, c.to) << c.key;
  }
  sim.w.selected_being = 5;
  const snapshot before = take();
  EXPECT_EQ(key_command(sim.w, sim.engine.view, view_terrain, key_up), 0);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_terrain, 128, 10, 0), 0);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_map, 40, 40, 1), 0);
  EXPECT_EQ(take(), before);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_map, 201, 51, 0), 13);
  EXPECT_EQ(sim.w.selected_being, 2);
}

TEST_F(Control, BrainPressFirstDismissesTheAboutText) {
  for (std::int32_t selected : {-1, 1}) {
    sim.w.selected_being = selected;
    sim.engine.view.about_shown = 1;
    EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_brain, 10, 10, 0), 255);
    EXPECT_EQ(sim.engine.view.about_shown, 0);
    EXPECT_EQ(sim.engine.view.tilt, 118);  // the dismissing press does nothing else
  }
  // Elsewhere the about text stays.
  sim.engine.view.about_shown = 1;
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_terrain, 128, 10, 0), 13);
  EXPECT_EQ(sim.engine.view.about_shown, 1);
}

TEST_F(Control, BrainPressTiltsTheViewAndWraps) {
  struct tilt_case {
    std::int32_t y, start, end;
  };
  for (tilt_case c : {tilt_case{10, 118, 119}, tilt_case{200, 118, 117}, tilt_case{10, 255, 0},
                      tilt_case{200, 0, 255}, tilt_case{-50, 5, 6}, tilt_case{999, 5, 4}}) {
    sim.engine.view.tilt = c.start;
    const being before = selected();
    EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_brain, 100, c.y, 0), 0) << c.y;
    EXPECT_EQ(sim.engine.view.tilt, c.end) << c.y << " from " << c.start;
    expect_same_place(selected(), before);
  }
}

TEST_F(Control, TerrainPressTurnsOrStepsTheSelectedBeing) {
  struct terrain_case {
    std::int32_t x, y, amount, mode;
  };
  for (terrain_case c :
       {terrain_case{200, 128, -1, 0}, terrain_case{10, 128, 1, 0}, terrain_case{128, 10, 32, 1},
        terrain_case{128, 250, -32, 1}, terrain_case{400, 128, -1, 0}}) {
    const being want = nudged(c.amount, c.mode);
    EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_terrain, c.x, c.y, 0), 13)
        << c.x << ", " << c.y;
    expect_same_place(selected(), want);
  }
  // Holding the button repeats: three frames at (200, 128) turn by +3.
  selected().facing = 254;
  for (int frame = 0; frame < 3; ++frame)
    pointer_command(sim.w, sim.engine.view, view_terrain, 200, 128, 0);
  EXPECT_EQ(selected().facing, 1);
  // Facing 64 points south (+y): a forward step at (128, 10) moves along y only.
  selected().facing = 64;
  selected().location_x = 5000;
  selected().location_y = 5000;
  pointer_command(sim.w, sim.engine.view, view_terrain, 128, 10, 0);
  EXPECT_EQ(selected().location_x, 5000);
  EXPECT_GT(selected().location_y, 5000);
}

TEST_F(Control, MapPressWithControlPlacesAndHoldsAtTheEdges) {
  struct place_case {
    std::int32_t x, y;
    std::uint16_t location_x, location_y;
  };
  for (place_case c :
       {place_case{255, 255, 255 * 64, 255 * 64}, place_case{0, 0, 0, 0},
        place_case{256, 300, 16383, 16383}, place_case{-1, -400, 0, 0},
        place_case{7, INT32_MAX, 7 * 64, 16383}, place_case{INT32_MIN, 3, 0, 3 * 64}}) {
    EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_map, c.x, c.y, 1), 13);
    EXPECT_EQ(selected().location_x, c.location_x) << c.x;
    EXPECT_EQ(selected().location_y, c.location_y) << c.y;
    EXPECT_EQ(sim.w.selected_being, 1);
  }
}

TEST_F(Control, MapPressSelectsTheNearestBeingWithinTheRadius) {
  // Being 0 stands at cell (10, 10), being 2 at (200, 50).
  struct pick_case {
    std::int32_t x, y, selected;
    std::uint8_t flags;
  };
  const pick_case cases[] = {
      {12, 11, 0, 13},   // 5 squared cells away
      {15, 11, 0, 13},   // 26
      {15, 12, 0, 13},   // 29
      {13, 15, 1, 0},    // 34: too far, the selection stays
      {205, 55, 1, 0},   // 50
      {205, 52, 2, 13},  // 29
      {100, 100, 1, 0},  // on the selected being itself: no change
      {-5000, 70000, 1, 0},
  };
  for (const pick_case& c : cases) {
    sim.w.selected_being = 1;
    const snapshot before = take();
    EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_map, c.x, c.y, 0), c.flags)
        << c.x << ", " << c.y;
    EXPECT_EQ(sim.w.selected_being, c.selected) << c.x << ", " << c.y;
    snapshot after = take();
    after.selected = before.selected;
    EXPECT_EQ(after, before) << "a pick moves no being";
  }
}

TEST_F(Control, MapPressOnEqualDistancesPicksTheLowerSlot) {
  place(0, 64 * 20, 64 * 20, 0);
  place(2, 64 * 24, 64 * 20, 0);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_map, 22, 20, 0), 13);
  EXPECT_EQ(sim.w.selected_being, 0);
  // A strictly nearer being in a higher slot wins.
  sim.w.selected_being = 1;
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_map, 23, 20, 0), 13);
  EXPECT_EQ(sim.w.selected_being, 2);
}

TEST_F(Control, MeterPressDoesNothing) {
  const snapshot before = take();
  for (std::int32_t held : {0, 1})
    EXPECT_EQ(pointer_command(sim.w, sim.engine.view, view_meters, 10, 10, held), 0);
  EXPECT_EQ(pointer_command(sim.w, sim.engine.view, 7, 10, 10, 0), 0);
  EXPECT_EQ(take(), before);
}

TEST_F(Control, ArrowKeysTurnAndStepOrMoveAlongTheMapAxes) {
  struct key_case {
    std::uint32_t view;
    std::int32_t key, amount, mode;
  };
  std::vector<key_case> cases;
  for (std::uint32_t view : {0u, 1u, 2u, 7u}) {
    cases.push_back({view, key_left, 1, 0});
    cases.push_back({view, key_right, -1, 0});
    cases.push_back({view, key_up, 32, 1});
    cases.push_back({view, key_down, -32, 1});
  }
  for (std::uint32_t view : {0u, 1u, 2u, 3u}) {
    cases.push_back({view, key_left + key_control, 1, 0});
    cases.push_back({view, key_right + key_control, -1, 0});
  }
  cases.push_back({3, key_left, 3, 2});
  cases.push_back({3, key_right, 2, 2});
  cases.push_back({3, key_up, 1, 2});
  cases.push_back({3, key_down, 0, 2});
  for (const key_case& c : cases) {
    place(1, 64 * 100, 64 * 100, 64);
    const being want = nudged(c.amount, c.mode);
    EXPECT_EQ(key_command(sim.w, sim.engine.view, c.view, c.key), 13)
        << "view " << c.view << " key " << c.key;
    expect_same_place(selected(), want);
    EXPECT_EQ(sim.w.selected_being, 1);
  }
}

TEST_F(Control, ArrowKeysInTheMapMoveOneHundredUnits) {
  struct axis_case {
    std::int32_t key;
    std::int32_t dx, dy;
  };
  for (axis_case c : {axis_case{key_left, -100, 0}, axis_case{key_right, 100, 0},
                      axis_case{key_up, 0, -100}, axis_case{key_down, 0, 100}}) {
    place(1, 6400, 6400, 64);
    key_command(sim.w, sim.engine.view, view_map, c.key);
    EXPECT_EQ(selected().location_x, 6400 + c.dx) << c.key;
    EXPECT_EQ(selected().location_y, 6400 + c.dy) << c.key;
    EXPECT_EQ(selected().facing, 64);
  }
  // From location_y 50 the step north lands on the far edge.
  place(1, 6400, 50, 64);
  key_command(sim.w, sim.engine.view, view_map, key_up);
  EXPECT_EQ(selected().location_y, 16383);
}

TEST_F(Control, NextAndPreviousBeingWrapAround) {
  struct select_case {
    std::int32_t from, key, to;
  };
  for (select_case c :
       {select_case{1, key_up + key_control, 2}, select_case{2, key_up + key_control, 0},
        select_case{0, key_down + key_control, 2}, select_case{2, key_down + key_control, 1}}) {
    sim.w.selected_being = c.from;
    const snapshot before = take();
    EXPECT_EQ(key_command(sim.w, sim.engine.view, view_meters, c.key), 13);
    EXPECT_EQ(sim.w.selected_being, c.to) << c.from << " " << c.key;
    snapshot after = take();
    after.selected = before.selected;
    EXPECT_EQ(after, before);
  }
  sim.w.number_beings = 1;
  sim.w.selected_being = 0;
  EXPECT_EQ(key_command(sim.w, sim.engine.view, view_map, key_up + key_control), 13);
  EXPECT_EQ(sim.w.selected_being, 0);
  EXPECT_EQ(key_command(sim.w, sim.engine.view, view_map, key_down + key_control), 13);
  EXPECT_EQ(sim.w.selected_being, 0);
}

TEST_F(Control, OtherKeysDoNothing) {
  const snapshot before = take();
  for (std::int32_t key : {0, 27, 32, 65, key_control, key_up + 2 * key_control,
                           key_down + key_control + 1, -key_up}) {
    for (std::uint32_t view = 0; view < 4; ++view)
      EXPECT_EQ(key_command(sim.w, sim.engine.view, view, key), 0) << key;
  }
  EXPECT_EQ(take(), before);
}

}  // namespace
