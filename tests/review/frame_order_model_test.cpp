// The frame's composition held to the order of the description, written here step by step over
// the slow drawers of tests/display/view_model.h: meters, the Map's land and beings, the
// Terrain, the weather stipple read cell by cell through weather_pressure_at, then the Brain
// window, which sees every error the steps before it reported. The engine draws it alone and
// on 1, 2, 3, 8 and 64 threads (more than the cores), for every set of refresh bits with the
// weather shown or not, with the weather missing (the meters and the stipple report "Weather
// Unset" during the frame), errors listed before the frame, the about text up, no selection
// and selections past the beings and past the table. The error list after the frame is part
// of the result.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "beings/brain_cells.h"
#include "beings/brain_workers.h"
#include "beings/sight.h"
#include "core/error_report.h"
#include "core/random.h"
#include "display/meters_view.h"
#include "display/view_model.h"
#include "display/views.h"
#include "land/landscape.h"
#include "land/weather.h"
#include "land/weather_grid.h"
#include "world/first_generation.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// The frame's steps in the order of the description; s is the selection, none past the table.
void ordered_compose(world& w, std::uint8_t* area, brain_view_state& view, std::uint32_t frame_time,
                     std::int32_t rate, std::uint8_t f, std::uint8_t weather_shown) {
  // All four views lie in the one block that area points to, so a step that draws into the map
  // changes the bytes a later step reads.
  std::uint8_t* meters_bytes = area + meters_buffer_offset;
  std::uint8_t* brain_bytes = area + brain_buffer_offset;
  std::uint8_t* terrain_bytes = area + terrain_buffer_offset;
  std::uint8_t* map_bytes = area + map_buffer_offset;
  model_image meters{meters_bytes, 1600, 1, 0, 0};
  model_image brain{brain_bytes, 8192, 1, 0, 0};
  model_image map{map_bytes, 65536, 0, 0, 0};
  // The caller has already turned a selection outside the being table into -1, so any other value
  // of s indexes w.beings without a further check.
  const std::int32_t s = w.selected_being;
  // 1. Meters.
  if (s != -1 && (f & 1)) {
    // The meters are wiped to 255 before drawing so that nothing of the last frame shows through.
    // Without a selection they keep their old bytes.
    std::memset(meters_bytes, 255, 1600);
    model_meters(w, weather_icons.icons, meters);
  }
  // 2. The Map's land and beings.
  if ((f & 12) && s != -1) {
    // Bit 4 or bit 8 is enough to redraw the map, because the Terrain step under bit 4 reads it.
    // Copying the heights over it also removes the beings and the stipple of the frame before.
    std::memcpy(map_bytes, landscape_topography(*w.land), 65536);
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      // The index is set anew before each being is drawn: a line_of_sight result of 0 gives 254,
      // and 1 gives 255.
      map.index = static_cast<std::uint8_t>(254 + line_of_sight(w, static_cast<std::uint32_t>(s),
                                                                w.beings[i].location_x,
                                                                w.beings[i].location_y));
      model_map_being(w, i, frame_time, map);
    }
  }
  // 3. Terrain.
  if (f & 4) {
    // Unlike the meters and the map, which keep their old bytes when nothing is selected, the
    // Terrain is blanked to 255.
    if (s == -1) {
      std::memset(terrain_bytes, 255, 65536);
    } else {
      // Bit 4 also ran step 2, so the map now holds this frame's land and beings. The stipple must
      // wait until after this call, or its 220s would replace marks the Terrain has to see.
      // Dividing by 64 turns a location into a map cell: 16383 becomes 255.
      const being& b = w.beings[s];
      model_terrain(terrain_bytes, landscape_topography(*w.land), map_bytes, b.facing,
                    b.location_x / 64, b.location_y / 64);
    }
  }
  // 4. Weather: every cell asked for its pressure, which reports when the weather is missing.
  if (weather_shown == 1 && (f & 12)) {
    // Each weather cell covers 2 x 2 map pixels. This step does not ask for a selection, so with
    // none the stipple goes onto the map bytes left from before, and a missing weather is still
    // reported.
    for (std::int32_t y = 0; y < 128; ++y)
      for (std::int32_t x = 0; x < 128; ++x) {
        const std::int32_t p = weather_pressure_at(w.report, w.weather, x, y);
        // The lower limit marks the odd pixel of the cell and the higher one adds the even pixel.
        // For x 3, y 5, a pressure of 40000 marks column 7, row 11; 100000 also marks column 6,
        // row 10.
        if (p > 32768) map_bytes[(2 * x + 1) + 256 * (2 * y + 1)] = 220;
        if (p > 98304) map_bytes[2 * x + 256 * (2 * y)] = 220;
      }
  }
  // 5. The Brain window.
  if (f & 2) {
    const error_list& errors = w.report.errors;
    // An error ends the about text for good, since the flag is cleared in the view state that
    // outlives the frame. It has to be cleared before the next line, which wipes the window only
    // when the about text is not up.
    if (errors.error_count != 0) view.about_shown = 0;
    if (view.about_shown == 0) std::memset(brain_bytes, 255, 8192);
    if (errors.error_count != 0) {
      // The loop includes slot error_count itself: a count of 1 draws slots 0 and 1, at heights 12
      // and 24.
      for (std::int32_t j = 0; j <= errors.error_count; ++j)
        model_text(brain, errors.slots[j], 8, 12 * (j + 1));
    } else if (s != -1 && view.about_shown == 0) {
      bytes grid(65536);
      brain_grid_copy_out(w, static_cast<std::uint32_t>(s), grid.data());
      model_brain(grid.data(), view.tilt, view.spin, rate, brain);
      // The spin moves on only in frames that really draw a brain, and wraps from 254 to 0. An
      // error list, the about text or no selection leaves it where it was.
      view.spin = (view.spin + 2) & 255;
    }
  }
  EXPECT_EQ(meters.outside + brain.outside + map.outside, 0);
}

// Gives an empty string when the areas match, so a failed comparison prints the place by itself.
// The byte number counts from the start of the whole area, not of the view named.
std::string difference_at(const std::uint8_t* engine, const std::uint8_t* model) {
  for (std::uint32_t k = 0; k < view_area_bytes; ++k) {
    if (engine[k] == model[k]) continue;
    const char* view = k < brain_buffer_offset     ? "meters"
                       : k < terrain_buffer_offset ? "brain"
                       : k < map_buffer_offset     ? "terrain"
                                                   : "map";
    return std::string(view) + " byte " + std::to_string(k) + ": engine " +
           std::to_string(engine[k]) + ", model " + std::to_string(model[k]);
  }
  return "";
}

// Compares the texts up to and including slot error_count, the same slots the Brain window draws;
// the second bound keeps a full list inside its array.
bool errors_equal(const error_list& a, const error_list& b) {
  if (a.error_count != b.error_count) return false;
  for (std::int32_t j = 0; j <= a.error_count && j < error_slot_count; ++j)
    if (std::strcmp(a.slots[j], b.slots[j]) != 0) return false;
  return true;
}

// What the world holds before the frame besides the being.
enum class before { nothing, one_error, one_short_of_full, full_list, about_up, error_over_about };

struct frame_case {
  const char* what;
  std::int32_t selected;  // the selection the engine is given
  before state;
  bool weather_missing;
  bool storm = false;  // the stipple over every being's square, both pixels of every cell
};

// The pools are started in this order and picked by position elsewhere: pools[3] has 8 threads and
// pools[4] has 64.
constexpr std::uint32_t thread_counts[] = {1, 2, 3, 8, 64};

class frame_order_model : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::uint32_t threads : thread_counts) {
      brain_workers* p = brain_workers_start(threads);
      ASSERT_NE(p, nullptr);
      pools.push_back(p);
    }
    ASSERT_NE(world_open(sim, open_mode::start, 4711), nullptr);
    random_seed fill = {{0x77, 0x99}};
    first_generation_fill(sim.w, fill, 60);
    sim.engine.workers = pools[3];
    for (std::uint32_t k = 0; k < 90; ++k) world_step(sim);
    ASSERT_GE(sim.w.number_beings, 20u);
    // The pool is detached once the world has been stepped. The frames are handed their pool as an
    // argument, and TearDown releases the world before it stops the pools.
    sim.engine.workers = nullptr;
  }
  void TearDown() override {
    world_release(sim);
    for (brain_workers* p : pools) brain_workers_stop(p);
  }

  // For each set of bits the slow steps draw once into a copy, then the engine draws six times
  // from the same starting bytes, errors and view state. The world's own state is put back at the
  // end.
  void check(const frame_case& c, std::uint32_t pulse) {
    world& w = sim.w;
    std::uint8_t* area = sim.engine.block;
    const view_buffers views = world_view_buffers(sim);
    const error_list kept_errors = w.report.errors;
    const std::int32_t kept_selected = w.selected_being;
    weather_grid* const kept_weather = w.weather;
    w.report.errors.error_count = 0;
    const std::int32_t reports = c.state == before::one_error || c.state == before::error_over_about
                                     ? 1
                                 : c.state == before::one_short_of_full ? 17
                                 : c.state == before::full_list         ? 30
                                                                        : 0;
    // The texts alternate, starting with "Weather Location Out", so a list with slots swapped or a
    // report lost in the middle would not compare equal.
    for (std::int32_t k = 0; k < reports; ++k)
      report_error(w.report, k % 2 ? "Land Unset" : "Weather Location Out");
    brain_view_state start_view = {0, static_cast<std::int32_t>(pulse * 3 % 256),
                                   static_cast<std::int32_t>(pulse % 256)};
    // about_toggle is given the engine's Brain buffer, so it must run before the loop below copies
    // the block as the common start.
    if (c.state == before::about_up || c.state == before::error_over_about)
      about_toggle(start_view, views.brain, "Windows", "Pallomer Interface");
    const error_list start_errors = w.report.errors;
    const std::int32_t model_selected =
        c.selected >= 0 && c.selected < static_cast<std::int32_t>(w.max_beings) ? c.selected : -1;
    const std::vector<std::int32_t> kept_values(kept_weather->values,
                                                kept_weather->values + weather_values);
    // Every second value becomes 98305 to 98311, just over the higher stipple limit of 98304.
    if (c.storm)
      for (std::uint32_t k = 0; k < weather_values; k += 2)
        kept_weather->values[k] = 98305 + static_cast<std::int32_t>(k % 7);
    if (c.weather_missing) w.weather = nullptr;

    for (std::uint8_t shown = 0; shown < 2; ++shown) {
      for (std::uint8_t flags = 0; flags < 16; ++flags) {
        const bytes start(area, area + view_area_bytes);
        const std::int32_t rate = static_cast<std::int32_t>(pulse * 17 + flags);
        const std::uint32_t time = pulse + flags * 16u;
        bytes model = start;
        brain_view_state model_view = start_view;
        // The slow steps may add reports of their own, so they start from the same list as the
        // engine and their result is kept aside before the engine runs.
        w.report.errors = start_errors;
        w.selected_being = model_selected;
        ordered_compose(w, model.data(), model_view, time, rate, flags, shown);
        const error_list model_errors = w.report.errors;
        w.selected_being = c.selected;
        // Run 0 has no pool; run t uses pools[t - 1], which makes one run more than there are
        // pools.
        for (std::size_t t = 0; t <= pools.size(); ++t) {
          const std::string run =
              std::string(c.what) + ", " +
              (t == 0 ? std::string("alone") : std::to_string(thread_counts[t - 1]) + " threads") +
              ", flags " + std::to_string(flags) + ", weather shown " + std::to_string(shown);
          // Steps that are switched off leave their view untouched, so bytes left by the previous
          // run could hide a missing write. Every run therefore begins from the saved block.
          std::memcpy(area, start.data(), view_area_bytes);
          w.report.errors = start_errors;
          brain_view_state engine_view = start_view;
          views_compose(w, views, engine_view, compose_clock{time, rate}, flags, shown,
                        t == 0 ? nullptr : pools[t - 1]);
          ASSERT_EQ(difference_at(area, model.data()), "") << run;
          ASSERT_EQ(engine_view.spin, model_view.spin) << run;
          ASSERT_EQ(engine_view.about_shown, model_view.about_shown) << run;
          ASSERT_TRUE(errors_equal(w.report.errors, model_errors))
              << run << ": " << int{w.report.errors.error_count} << " errors, model "
              << int{model_errors.error_count};
        }
        std::memcpy(area, start.data(), view_area_bytes);
      }
    }
    w.weather = kept_weather;
    std::memcpy(kept_weather->values, kept_values.data(), weather_values * sizeof(std::int32_t));
    w.selected_being = kept_selected;
    w.report.errors = kept_errors;
  }

  simulation sim;
  std::vector<brain_workers*> pools;
};

TEST_F(frame_order_model, FramesAloneAndOnThreadsFollowTheStepsInOrder) {
  const std::int32_t own = sim.w.selected_being;
  const std::int32_t live = static_cast<std::int32_t>(sim.w.number_beings);
  const std::int32_t slots = static_cast<std::int32_t>(sim.w.max_beings);
  // The cases that use own are meant to draw a being; with -1 they would only repeat the case
  // without a selection.
  ASSERT_NE(own, -1);
  const frame_case cases[] = {
      {"plain", own, before::nothing, false},
      {"weather missing", own, before::nothing, true},
      {"weather missing, one error before", own, before::one_error, true},
      {"weather missing, one short of a full list", own, before::one_short_of_full, true},
      {"weather missing, a full list", own, before::full_list, true},
      {"weather missing, about up", own, before::about_up, true},
      {"weather missing, no selection", -1, before::nothing, true},
      {"weather missing, past the table", slots, before::about_up, true},
      {"one error", own, before::one_error, false},
      {"a full list", own, before::full_list, false},
      {"about up", own, before::about_up, false},
      {"an error over the about text", own, before::error_over_about, false},
      {"no selection", -1, before::nothing, false},
      {"no selection, about up", -1, before::about_up, false},
      {"the last live being", live - 1, before::nothing, false},
      {"the slot past the live beings", live, before::nothing, false},
      {"the last slot of the table", slots - 1, before::nothing, false},
      {"past the table", slots, before::nothing, false},
      {"far past the table, one error", slots + 500, before::one_error, false},
      {"a negative selection", -9, before::about_up, false},
      {"a storm everywhere", own, before::nothing, false, true},
      {"a storm everywhere, one error", own, before::one_error, false, true},
  };
  std::uint32_t pulse = 5;
  for (const frame_case& c : cases) {
    check(c, pulse);
    // A fatal failure leaves check before its restoring lines, so the next case must not run on
    // that world.
    if (HasFatalFailure()) return;
    pulse += 37;
  }
}

// The same on a crowded island later on, where the brain pass has moved every brain on.
TEST_F(frame_order_model, FramesOfACrowdedIslandFollowTheStepsInOrder) {
  // This comes on top of the 90 cycles SetUp has already run.
  random_seed fill = {{0x1357, 0x2468}};
  first_generation_fill(sim.w, fill, 90);
  sim.engine.workers = pools[4];
  for (std::uint32_t k = 0; k < 45; ++k) world_step(sim);
  sim.engine.workers = nullptr;
  ASSERT_NE(sim.w.selected_being, -1);
  // Read after the cycles, because stepping the world can change both the selection and the number
  // of beings.
  const std::int32_t own = sim.w.selected_being;
  const std::int32_t live = static_cast<std::int32_t>(sim.w.number_beings);
  const frame_case cases[] = {
      {"crowded", own, before::nothing, false},
      {"crowded, the last live being, weather missing", live - 1, before::nothing, true},
      {"crowded, about up, a storm", own, before::about_up, false, true},
      {"crowded, a full list, weather missing", 0, before::full_list, true},
  };
  std::uint32_t pulse = 901;
  for (const frame_case& c : cases) {
    check(c, pulse);
    if (HasFatalFailure()) return;
    pulse += 53;
  }
}

}  // namespace
