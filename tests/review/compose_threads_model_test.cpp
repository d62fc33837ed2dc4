// Frames drawn on the worker threads held to the slow drawing of tests/display/view_model.cpp,
// not to the engine's own single-thread frame: real islands filled to 20..90 beings and run for
// hundreds of cycles, every set of refresh bits with the weather on and off, the error list and
// the about text in the Brain window, selections of no being, of a slot past the live beings and
// past the table, on 1, 2, 3, 5 and 8 threads. A second pass of each world puts beings and
// heights of 253 and more on the map's wrap edges and on the borders of 8-cell squares, where a
// drawer that reads the map only near its marks could miss one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "beings/brain_workers.h"
#include "core/error_report.h"
#include "core/random.h"
#include "display/meters_view.h"
#include "display/model_frame.h"
#include "display/view_model.h"
#include "display/views.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "review/view_bytes.h"
#include "world/first_generation.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

using review::first_difference;
using review::view_name;

using bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t thread_counts[] = {1, 2, 3, 5, 8};

struct world_case {
  std::uint32_t seed;
  std::uint32_t beings;  // filled up to this many before the first cycle
  std::uint32_t cycles;  // between checkpoints
  std::uint32_t checkpoints;
};

// What the Brain window holds besides the being.
enum class brain_window { plain, about_up, errors, full_list, errors_about_up };

struct frame_case {
  const char* what;
  std::int32_t selected;  // the selection the engine is given
  brain_window window;
};


class compose_threads_model : public ::testing::TestWithParam<world_case> {
 protected:
  void SetUp() override {
    for (std::uint32_t threads : thread_counts) {
      brain_workers* w = brain_workers_start(threads);
      ASSERT_NE(w, nullptr);
      workers.push_back(w);
    }
    ASSERT_NE(world_open(sim, open_mode::start, GetParam().seed), nullptr);
    random_seed fill = {{static_cast<std::uint16_t>(GetParam().seed ^ 0x5a5a),
                         static_cast<std::uint16_t>(GetParam().beings)}};
    first_generation_fill(sim.w, fill, GetParam().beings);
    ASSERT_GE(sim.w.number_beings, 20u);
    // The last record steps the world: the cycle gives the same bytes on any count.
    sim.engine.workers = workers.back();
  }
  void TearDown() override {
    sim.engine.workers = nullptr;
    world_release(sim);
    for (brain_workers* w : workers) brain_workers_stop(w);
  }

  // The selection the slow drawing is given for one the engine is given: a number outside the
  // being table names no being.
  std::int32_t model_selection(std::int32_t selected) const {
    if (selected < 0 || selected >= static_cast<std::int32_t>(sim.w.max_beings)) return -1;
    return selected;
  }

  // One state of the world: every refresh set with the weather on and off, drawn by the slow
  // model and then on every thread count from the same buffers and Brain view state.
  void check_frames(const frame_case& c, std::uint32_t frame_time, const std::string& where) {
    std::uint8_t* block = sim.engine.block;
    const view_buffers views = world_view_buffers(sim);
    const std::int32_t kept = sim.w.selected_being;
    const error_list kept_errors = sim.w.report.errors;
    if (c.window == brain_window::errors) {
      report_error(sim.w.report, "Land Unset");
      report_error(sim.w.report, "Weather Unset");
    }
    if (c.window == brain_window::full_list || c.window == brain_window::errors_about_up)
      for (int k = 0; k < (c.window == brain_window::full_list ? 25 : 1); ++k)
        report_error(sim.w.report, "Weather Location Out");
    brain_view_state start_view = {0, static_cast<std::int32_t>(frame_time * 7 % 256),
                                   static_cast<std::int32_t>(frame_time * 2 % 256)};
    if (c.window == brain_window::about_up || c.window == brain_window::errors_about_up)
      about_toggle(start_view, views.brain, "Windows", "Pallomer Interface");
    const error_list errors = sim.w.report.errors;

    for (std::uint8_t weather = 0; weather < 2; ++weather) {
      for (std::uint8_t flags = 0; flags < 16; ++flags) {
        const bytes start(block, block + view_area_bytes);
        bytes model_bytes = start;
        model_views mv = {
            model_bytes.data() + meters_buffer_offset, model_bytes.data() + brain_buffer_offset,
            model_bytes.data() + terrain_buffer_offset, model_bytes.data() + map_buffer_offset, 0};
        brain_view_state model_view = start_view;
        const std::uint32_t pulse = frame_time + flags * 16u + weather * 5u;
        const std::int32_t rate = static_cast<std::int32_t>(frame_time * 131 + flags);
        sim.w.selected_being = model_selection(c.selected);
        model_compose(sim.w, mv, model_view, pulse, rate, flags, weather, weather_icons.icons);
        ASSERT_EQ(mv.outside, 0) << where << " " << c.what;
        sim.w.selected_being = c.selected;
        for (std::size_t t = 0; t < workers.size(); ++t) {
          std::memcpy(block, start.data(), view_area_bytes);
          sim.w.report.errors = errors;
          brain_view_state pooled_view = start_view;
          views_compose(sim.w, views, pooled_view, compose_clock{pulse, rate}, flags, weather,
                        workers[t]);
          const std::int32_t at = first_difference(block, model_bytes.data(), view_area_bytes);
          ASSERT_EQ(at, -1) << where << " " << c.what << ", " << thread_counts[t]
                            << " threads, flags " << int{flags} << " weather " << int{weather}
                            << ": first difference in the " << view_name(at) << " at byte " << at
                            << ", engine " << int{block[at < 0 ? 0 : at]} << " model "
                            << int{model_bytes[at < 0 ? 0 : at]};
          ASSERT_EQ(pooled_view.spin, model_view.spin) << where << " " << c.what;
          ASSERT_EQ(pooled_view.about_shown, model_view.about_shown) << where << " " << c.what;
          ASSERT_EQ(sim.w.report.errors.error_count, errors.error_count) << where;
        }
      }
    }
    sim.w.selected_being = kept;
    sim.w.report.errors = kept_errors;
  }

  void check_state(std::uint32_t frame_time, const std::string& where) {
    const std::int32_t live = static_cast<std::int32_t>(sim.w.number_beings);
    const std::int32_t slots = static_cast<std::int32_t>(sim.w.max_beings);
    const std::int32_t own = sim.w.selected_being;
    const frame_case cases[] = {
        {"the world's selection", own, brain_window::plain},
        {"about up", own, brain_window::about_up},
        {"two errors", own, brain_window::errors},
        {"a full error list", own, brain_window::full_list},
        {"an error over the about text", own, brain_window::errors_about_up},
        {"no selection", -1, brain_window::plain},
        {"no selection, about up", -1, brain_window::about_up},
        {"the last live being", live - 1, brain_window::plain},
        {"the slot past the live beings", live, brain_window::plain},
        {"the last slot of the table", slots - 1, brain_window::plain},
        {"past the table", slots, brain_window::plain},
        {"far past the table", slots + 1000, brain_window::errors},
        {"a negative selection", -7, brain_window::plain},
    };
    for (const frame_case& c : cases) {
      check_frames(c, frame_time, where);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // A storm over the whole island: the stipple covers half of every being's square, which
    // the Terrain must still see as the marks they were before the stipple.
    weather_grid& weather = *sim.w.weather;
    const std::vector<std::int32_t> kept(weather.values, weather.values + 32768);
    for (std::uint32_t k = 0; k < 32768; k += 2)
      weather.values[k] = 200000 + static_cast<std::int32_t>(k);
    check_frames({"a storm everywhere", own, brain_window::plain}, frame_time + 1, where);
    std::memcpy(weather.values, kept.data(), kept.size() * sizeof(std::int32_t));
  }

  simulation sim;
  std::vector<brain_workers*> workers;
};

// Beings on the wrap edges and at the corners of 8-cell squares, speaking and awake, and lone
// heights of 253..255 on the edges and square borders; the caller restores the world after.
void put_marks_on_edges(world& w, std::uint32_t salt) {
  std::uint8_t* heights = landscape_topography(*w.land);
  struct cell {
    std::uint32_t x, y;
  };
  const cell tall[] = {{0, 0},   {255, 255}, {0, 255},   {255, 0},   {0, 100},   {255, 37},
                       {64, 0},  {129, 255}, {7, 7},     {8, 8},     {7, 200},   {200, 7},
                       {15, 16}, {16, 15},   {247, 248}, {248, 247}, {127, 128}, {128, 127}};
  std::uint32_t k = salt;
  for (cell c : tall) heights[c.x + 256 * c.y] = static_cast<std::uint8_t>(253 + k++ % 3);
  const std::uint16_t places[][2] = {{0, 0},     {16383, 16383}, {16383, 0},    {0, 16383},
                                     {63, 64},   {16320, 8000},  {8000, 16320}, {100, 16300},
                                     {511, 511}, {512, 512},     {16383, 600},  {7 * 64, 0}};
  for (std::uint32_t i = 0; i < w.number_beings && i < std::size(places) * 2; ++i) {
    being& b = w.beings[i];
    if (i < std::size(places)) {
      b.location_x = places[i][0];
      b.location_y = places[i][1];
    } else {
      // The second half next to the first, looking across the seam.
      b.location_x = static_cast<std::uint16_t>((places[i - std::size(places)][0] + 300) & 16383);
      b.location_y = places[i - std::size(places)][1];
    }
    b.facing = static_cast<std::uint8_t>(i * 37 + salt);
    b.speak = static_cast<std::uint16_t>(i + 1);
  }
}

TEST_P(compose_threads_model, FramesOnThreadsAreTheFramesOfTheSlowDrawing) {
  const world_case& wc = GetParam();
  for (std::uint32_t point = 0; point < wc.checkpoints; ++point) {
    for (std::uint32_t cycle = 0; cycle < wc.cycles; ++cycle) world_step(sim);
    ASSERT_NE(sim.w.selected_being, -1) << "the island died out";
    const std::string where = "seed " + std::to_string(wc.seed) + ", " +
                              std::to_string(sim.w.number_beings) + " beings, cycle " +
                              std::to_string((point + 1) * wc.cycles);
    check_state(point * 1000 + wc.seed % 977, where);
    if (HasFatalFailure()) return;

    // The same state with marks on the edges; the world goes on from the state before.
    const std::uint8_t* heights = landscape_topography(*sim.w.land);
    const bytes kept_heights(heights, heights + map_cells);
    const std::vector<being> kept_beings(sim.w.beings, sim.w.beings + sim.w.number_beings);
    const std::uint16_t kept_time = sim.w.land->time;
    put_marks_on_edges(sim.w, point + wc.seed);
    sim.w.land->time = 700;  // daylight: the speakers are awake
    for (std::int32_t selected : {0, 1, 3, 11, 12, 13}) {
      if (selected >= static_cast<std::int32_t>(sim.w.number_beings)) continue;
      sim.w.selected_being = selected;
      check_frames({"marks on the edges", selected, brain_window::plain}, point * 64 + 3,
                   where + ", marks on the edges, selected " + std::to_string(selected));
      if (HasFatalFailure()) return;
    }
    std::memcpy(landscape_topography(*sim.w.land), kept_heights.data(), map_cells);
    std::memcpy(sim.w.beings, kept_beings.data(), kept_beings.size() * sizeof(being));

    // Lone marks just across a seam from a viewer who looks over it: nothing else marks the
    // squares on the near side, so only the map's wrap brings the mark into view.
    struct seam_view {
      const char* what;
      std::uint32_t x, y;  // the viewer's cell
      std::uint8_t facing;
      std::uint32_t mark_x, mark_y, mark_dx, mark_dy;  // six marks from here, this far apart
    };
    const seam_view seams[] = {
        {"east over the seam", 236, 100, 0, 0, 86, 0, 6},
        {"west over the seam", 20, 100, 128, 255, 86, 0, 6},
        {"south over the seam", 100, 236, 64, 86, 0, 6, 0},
        {"north over the seam", 100, 20, 192, 86, 255, 6, 0},
        {"over the corner", 240, 240, 32, 0, 0, 0, 0},
        {"over the far corner", 16, 16, 160, 255, 255, 0, 0},
        {"east, slanting", 236, 100, 8, 0, 90, 0, 5},
        {"south, slanting", 100, 236, 70, 90, 0, 5, 0},
    };
    for (const seam_view& v : seams) {
      std::uint8_t* heights = landscape_topography(*sim.w.land);
      for (std::uint32_t k = 0; k < 6; ++k)
        heights[((v.mark_x + k * v.mark_dx) & 255) + 256 * ((v.mark_y + k * v.mark_dy) & 255)] =
            static_cast<std::uint8_t>(253 + k % 3);
      // Everyone else in the middle of the island, far from the seams.
      for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
        sim.w.beings[i].location_x = static_cast<std::uint16_t>((110 + i % 9 * 4) * 64);
        sim.w.beings[i].location_y = static_cast<std::uint16_t>((110 + i / 9 * 4) * 64);
      }
      being& viewer = sim.w.beings[1];
      viewer.location_x = static_cast<std::uint16_t>(v.x * 64 + 20);
      viewer.location_y = static_cast<std::uint16_t>(v.y * 64 + 40);
      for (std::uint8_t turn : {std::uint8_t{0}, std::uint8_t{5}, std::uint8_t{251}}) {
        viewer.facing = static_cast<std::uint8_t>(v.facing + turn);
        sim.w.selected_being = 1;
        check_frames({v.what, 1, brain_window::plain}, point * 64 + turn,
                     where + ", " + v.what + ", turned " + std::to_string(turn));
        if (HasFatalFailure()) return;
      }
      std::memcpy(landscape_topography(*sim.w.land), kept_heights.data(), map_cells);
      std::memcpy(sim.w.beings, kept_beings.data(), kept_beings.size() * sizeof(being));
    }
    sim.w.land->time = kept_time;
    sim.w.selected_being = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(worlds, compose_threads_model,
                         ::testing::Values(world_case{11, 20, 150, 2}, world_case{2026, 90, 100, 3},
                                           world_case{77, 55, 200, 2},
                                           world_case{65535, 35, 300, 1},
                                           world_case{4242, 70, 120, 2}),
                         [](const ::testing::TestParamInfo<world_case>& info) {
                           return "seed_" + std::to_string(info.param.seed) + "_beings_" +
                                  std::to_string(info.param.beings);
                         });

// world_frame on a simulation whose workers draw the frame, against a twin that runs the same
// cycles and the slow drawing of the frame, on every thread count.
TEST(compose_threads_model_frames, WorldFramesOnWorkersAreTheSlowFrames) {
  for (std::uint32_t threads : thread_counts) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    simulation sim;
    simulation twin;
    ASSERT_NE(world_open(sim, open_mode::start, 31 + threads), nullptr);
    ASSERT_NE(world_open(twin, open_mode::start, 31 + threads), nullptr);
    for (simulation* both : {&sim, &twin}) {
      random_seed fill = {{9, static_cast<std::uint16_t>(threads)}};
      first_generation_fill(both->w, fill, 40 + 10 * threads);
    }
    sim.engine.workers = workers;
    bytes model_bytes(twin.engine.block, twin.engine.block + view_area_bytes);
    for (std::uint32_t frame = 0; frame < 150; ++frame) {
      const std::uint8_t weather = frame % 3 == 0 ? 0 : 1;
      const std::uint8_t mask = frame % 7 == 0 ? 6 : 15;
      const std::uint8_t paused = frame % 11 == 5 ? 1 : 0;
      const std::uint32_t time = frame * 23;
      const std::uint8_t result = world_frame(sim, 0, mask, weather, paused, time);
      const std::uint8_t flags = model_frame_flags(twin, 0, mask, paused, time);
      model_views mv = {
          model_bytes.data() + meters_buffer_offset, model_bytes.data() + brain_buffer_offset,
          model_bytes.data() + terrain_buffer_offset, model_bytes.data() + map_buffer_offset, 0};
      model_compose(twin.w, mv, twin.engine.view, time, twin.engine.being_steps_last, flags,
                    weather, weather_icons.icons);
      ASSERT_EQ(result, flags) << threads << " threads, frame " << frame;
      const std::int32_t at =
          first_difference(sim.engine.block, model_bytes.data(), view_area_bytes);
      ASSERT_EQ(at, -1) << threads << " threads, frame " << frame << ": first difference in the "
                        << view_name(at);
      ASSERT_EQ(sim.engine.view.spin, twin.engine.view.spin) << threads << " threads";
    }
    sim.engine.workers = nullptr;
    world_release(sim);
    world_release(twin);
    brain_workers_stop(workers);
  }
}

}  // namespace
