// A frame drawn on the worker threads beside the caller against the same frame drawn by the
// caller alone, byte for byte and with the same Brain view state after: a real island with
// crowds of beings over many cycles, every set of refresh bits with the weather shown or not,
// the error list in the Brain window, the about text up, no selection, a selection past the
// live beings and one past the being table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "beings/brain_workers.h"
#include "core/block_memory.h"
#include "core/error_report.h"
#include "core/random.h"
#include "beings/refresh_flags.h"
#include "display/views.h"
#include "world/first_generation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

struct frame_case {
  const char* what;
  std::int32_t selected;  // -2: as the world has it
  std::uint8_t about_shown;
  bool errors;
};

std::vector<std::uint8_t> view_area(const view_buffers& views) {
  return std::vector<std::uint8_t>(views.meters, views.meters + view_area_bytes);
}

// Fills the stack below the caller with a pattern: a frame drawn next in the same place then
// finds none of the last frame's working bytes there (the brain's changed rows, say), so a
// part left unread shows instead of passing by luck.
[[gnu::noinline]] void stack_scribble() {
  volatile std::uint8_t junk[256 * 1024];
  for (std::size_t i = 0; i < sizeof junk; ++i) junk[i] = static_cast<std::uint8_t>(i * 7 + 1);
}

// Every flag set, both weather settings, of one state of the world: drawn alone and on
// `workers` from the same start, the results equal.
void expect_frames_equal(simulation& sim, brain_workers* workers, const frame_case& c,
                         std::uint32_t time, const std::string& where) {
  const view_buffers views = world_view_buffers(sim);
  const std::int32_t kept = sim.w.selected_being;
  if (c.selected != -2) sim.w.selected_being = c.selected;
  for (std::uint8_t weather = 0; weather < 2; ++weather) {
    for (std::uint8_t flags = 0; flags < 16; ++flags) {
      const std::vector<std::uint8_t> start = view_area(views);
      brain_view_state alone_view = {c.about_shown, 118 + flags, 40 + 2 * flags};
      views_compose(sim.w, views, alone_view, compose_clock{time, 4321}, flags, weather);
      const std::vector<std::uint8_t> alone = view_area(views);

      std::memcpy(views.meters, start.data(), start.size());
      stack_scribble();
      brain_view_state pooled_view = {c.about_shown, 118 + flags, 40 + 2 * flags};
      views_compose(sim.w, views, pooled_view, compose_clock{time, 4321}, flags, weather,
                    workers);
      const std::vector<std::uint8_t> pooled = view_area(views);
      ASSERT_EQ(pooled, alone) << where << " " << c.what << " flags " << int{flags}
                               << " weather " << int{weather};
      ASSERT_EQ(pooled_view.spin, alone_view.spin) << where << " " << c.what;
      ASSERT_EQ(pooled_view.about_shown, alone_view.about_shown) << where << " " << c.what;
    }
  }
  sim.w.selected_being = kept;
}

TEST(ComposeThreads, EveryThreadCountDrawsTheFramesOfOneThread) {
  const frame_case cases[] = {
      {"selected", -2, 0, false},        {"about up", -2, 1, false},
      {"errors", -2, 0, true},           {"errors, about up", -2, 1, true},
      {"no selection", -1, 0, false},    {"selection past the table", 200, 0, false},
      {"last slot selected", -3, 0, false}, {"slot past the live beings", -4, 0, false},
  };
  for (std::uint32_t threads : {2u, 3u, 8u}) {
    brain_workers* workers = brain_workers_start(threads);
    ASSERT_NE(workers, nullptr);
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, 4242 + threads), nullptr);
    random_seed fill = {{3, static_cast<std::uint16_t>(threads)}};
    first_generation_fill(sim.w, fill, 60);
    sim.engine.workers = workers;
    for (std::uint32_t cycle = 0; cycle < 90; ++cycle) {
      world_step(sim);
      if (cycle % 30 != 29 || sim.w.selected_being == -1) continue;
      const std::string where =
          std::to_string(threads) + " threads, cycle " + std::to_string(cycle);
      for (frame_case c : cases) {
        if (c.selected == -3) c.selected = static_cast<std::int32_t>(sim.w.number_beings) - 1;
        if (c.selected == -4) c.selected = static_cast<std::int32_t>(sim.w.number_beings);
        if (c.errors) {
          report_error(sim.w.report, "Land Unset");
          report_error(sim.w.report, "Weather Unset");
        }
        expect_frames_equal(sim, workers, c, cycle, where);
        if (c.errors) error_list_clear(sim.w.report);
      }
    }
    sim.engine.workers = nullptr;
    world_release(sim);
    brain_workers_stop(workers);
  }
}

// world_frame draws on the simulation's workers: a run of frames with them leaves the same
// views and world as one without.
TEST(ComposeThreads, FramesOfAWorldOnWorkersMatchFramesAlone) {
  simulation alone;
  simulation pooled;
  ASSERT_NE(world_open(alone, open_mode::start, 99), nullptr);
  ASSERT_NE(world_open(pooled, open_mode::start, 99), nullptr);
  brain_workers* workers = brain_workers_start(4);
  ASSERT_NE(workers, nullptr);
  pooled.engine.workers = workers;
  for (std::uint32_t frame = 0; frame < 120; ++frame) {
    const std::uint8_t weather = frame % 3 == 0 ? 0 : 1;
    const std::uint8_t a = world_frame(alone, 0, 15, weather, 0, frame * 7);
    const std::uint8_t b = world_frame(pooled, 0, 15, weather, 0, frame * 7);
    ASSERT_EQ(a, b) << "frame " << frame;
    ASSERT_EQ(view_area(world_view_buffers(pooled)), view_area(world_view_buffers(alone)))
        << "frame " << frame;
  }
  pooled.engine.workers = nullptr;
  world_release(pooled);
  world_release(alone);
  brain_workers_stop(workers);
}


// The meters are drawn first, as the Brain view's choice depends on them: an error their
// drawing reports (here the weather is missing) takes the Brain window in the same frame, on
// any number of threads, and the brain does not spin.
TEST(ComposeThreads, AnErrorTheMetersReportShowsInTheSameFrame) {
  std::vector<std::uint8_t> first_brain;
  for (std::uint32_t threads : {1u, 3u}) {
    brain_workers* workers = threads > 1 ? brain_workers_start(threads) : nullptr;
    simulation sim;
    ASSERT_NE(world_open(sim, open_mode::start, 31), nullptr);
    ASSERT_NE(sim.w.selected_being, -1);
    weather_grid* weather = sim.w.weather;
    sim.w.weather = nullptr;
    const view_buffers views = world_view_buffers(sim);
    brain_view_state view = {0, 118, 10};
    views_compose(sim.w, views, view, compose_clock{0, 0}, refresh_meters | refresh_brain, 0,
                  workers);
    sim.w.weather = weather;
    EXPECT_EQ(sim.w.report.errors.error_count, 1) << threads << " threads";
    EXPECT_EQ(view.spin, 10) << threads << " threads";
    const std::vector<std::uint8_t> brain(views.brain, views.brain + brain_image_bytes);
    if (first_brain.empty()) {
      first_brain = brain;
      EXPECT_NE(brain, std::vector<std::uint8_t>(brain_image_bytes, 255));
    } else {
      EXPECT_EQ(brain, first_brain) << threads << " threads";
    }
    world_release(sim);
    brain_workers_stop(workers);
  }
}

}  // namespace
