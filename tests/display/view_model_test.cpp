// The engine's views against the slow second drawing of tests/display/view_model.cpp, byte for
// byte, on real worlds: several seeds, day and night, selections at the map's wrap edge,
// sleeping and speaking beings, the weather on and off, every mix of refresh bits, and the
// frame's statistics period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "core/error_report.h"
#include "core/fixed_math.h"
#include "display/brain_view.h"
#include "display/font.h"
#include "display/map_view.h"
#include "display/meters_view.h"
#include "display/palette.h"
#include "display/pixel.h"
#include "display/terrain_view.h"
#include "display/views.h"
#include "display_fixture.h"
#include "land/landscape.h"
#include "model_frame.h"
#include "view_model.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

const std::uint8_t (*icons())[128] {
  return weather_icons.icons;
}

// The first differing byte of two buffers, for the failure message; -1 when equal.
std::int32_t first_difference(const std::uint8_t* a, const std::uint8_t* b, std::int32_t size) {
  for (std::int32_t k = 0; k < size; ++k)
    if (a[k] != b[k]) return k;
  return -1;
}

struct model_copy {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(view_area_bytes);
  model_views views() {
    return {bytes.data() + meters_buffer_offset, bytes.data() + brain_buffer_offset,
            bytes.data() + terrain_buffer_offset, bytes.data() + map_buffer_offset, 0};
  }
};

// One composition by the engine and by the model from the same view buffers; every buffer and
// the Brain view's state must agree.
void compose_both(simulation& sim, std::uint8_t flags, std::uint8_t weather_shown,
                  std::uint32_t frame_time, const char* what) {
  std::uint8_t* block = sim.engine.block;
  model_copy copy;
  std::memcpy(copy.bytes.data(), block, view_area_bytes);
  brain_view_state model_state = sim.engine.view;
  model_views mv = copy.views();
  // The model reads the world only; the weather class query may report, so both see the same
  // list: the model runs first on a copy of the diagnostics.
  const error_list errors_before = sim.w.report.errors;
  model_compose(sim.w, mv, model_state, frame_time, sim.engine.being_steps_last, flags,
                weather_shown, icons());
  sim.w.report.errors = errors_before;
  views_compose(sim.w, world_view_buffers(sim), sim.engine.view,
                compose_clock{frame_time, sim.engine.being_steps_last}, flags, weather_shown);
  EXPECT_EQ(mv.outside, 0) << what;
  const std::int32_t at = first_difference(block, copy.bytes.data(), view_area_bytes);
  EXPECT_EQ(at, -1) << what << " flags " << int(flags) << " weather " << int(weather_shown)
                    << " frame_time " << frame_time << ": engine " << int(at >= 0 ? block[at] : 0)
                    << " model " << int(at >= 0 ? copy.bytes[at] : 0);
  EXPECT_EQ(sim.engine.view.spin, model_state.spin) << what;
  EXPECT_EQ(sim.engine.view.about_shown, model_state.about_shown) << what;
}

class view_model_world : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override {
    ASSERT_NE(world_open(sim, open_mode::start, GetParam()), nullptr);
    for (int cycle = 0; cycle < 40; ++cycle) world_step(sim);
    ASSERT_GT(sim.w.number_beings, 2u);
  }
  void TearDown() override { world_release(sim); }
  simulation sim;
};

TEST_P(view_model_world, EveryRefreshMixDayAndNight) {
  const std::uint32_t last = sim.w.number_beings - 1;
  struct clock_case {
    std::uint16_t time;
    const char* what;
  };
  for (clock_case clock : {clock_case{720, "noon"}, {100, "night"}, {360, "dawn"}}) {
    sim.w.land->time = clock.time;
    for (std::int32_t selected :
         {0, static_cast<std::int32_t>(last / 2), static_cast<std::int32_t>(last), -1}) {
      sim.w.selected_being = selected;
      for (std::uint32_t flags = 0; flags < 16; ++flags)
        for (std::uint8_t weather : {0, 1}) {
          const std::uint32_t frame_time = flags * 17 + weather * 5 + clock.time;
          compose_both(sim, static_cast<std::uint8_t>(flags), weather, frame_time, clock.what);
        }
    }
  }
}

TEST_P(view_model_world, SpeakersSleepersAndTheWrapEdge) {
  // Every being speaks, facings cover all octants, and some sleep: at night on land with no
  // speed and energy to spare.
  sim.w.land->time = 100;
  for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
    being& b = sim.w.beings[i];
    b.speak = static_cast<std::uint16_t>(i % 5 == 4 ? 0 : 1 + i);
    b.facing = static_cast<std::uint8_t>(i * 37 + 11);
    if (i % 3 == 0) {
      b.speed = 0;
      b.energy = 2000;
    }
  }
  struct place {
    std::uint16_t x, y;
  };
  const place edges[] = {{0, 0},   {16383, 16383}, {16383, 0},    {0, 16383},
                         {63, 64}, {16320, 8000},  {8000, 16320}, {100, 16300}};
  std::uint32_t slot = 0;
  for (place p : edges) {
    being& b = sim.w.beings[slot % sim.w.number_beings];
    b.location_x = p.x;
    b.location_y = p.y;
    ++slot;
  }
  std::uint32_t asleep = 0, awake_speakers = 0;
  for (std::uint32_t i = 0; i < sim.w.number_beings; ++i) {
    if (being_awake(sim.w, i) == 0) ++asleep;
    if (being_awake(sim.w, i) != 0 && sim.w.beings[i].speak != 0) ++awake_speakers;
  }
  EXPECT_GT(asleep, 0u);
  EXPECT_GT(awake_speakers, 0u);
  for (std::uint32_t selected = 0; selected < 8 && selected < sim.w.number_beings; ++selected) {
    sim.w.selected_being = static_cast<std::int32_t>(selected);
    for (std::uint8_t facing : {0, 15, 16, 64, 100, 128, 192, 240, 255}) {
      sim.w.beings[selected].facing = facing;
      for (std::uint32_t frame_time : {0u, 16u, 48u, 63u, 1000u})
        compose_both(sim, refresh_all, 1, frame_time, "edge");
    }
  }
  // A sleeper at a daylight hour wakes; the marks follow.
  sim.w.land->time = 700;
  compose_both(sim, refresh_all, 0, 32, "day");
}

TEST_P(view_model_world, ErrorsAndTheAboutText) {
  sim.w.selected_being = 1;
  compose_both(sim, refresh_brain, 0, 0, "brain");
  about_toggle(sim.engine.view, world_view_buffers(sim).brain, "Windows", "Pallomer Interface");
  ASSERT_EQ(sim.engine.view.about_shown, 1);
  compose_both(sim, refresh_all, 1, 5, "about up");
  report_error(sim.w.report, "Weather Unset");
  compose_both(sim, refresh_brain, 1, 5, "one error");
  for (int k = 0; k < 20; ++k) report_error(sim.w.report, "Land Unset and more words than fit");
  compose_both(sim, refresh_all, 1, 6, "full list");
  report_error(sim.w.report, nullptr);
  compose_both(sim, refresh_brain, 1, 7, "list emptied");
}

TEST_P(view_model_world, FramesAgainstTheModelOfTheFrame) {
  // A second simulation of the same seed runs the model's frame: the cycle, the period, the
  // flags and the model's composition.
  simulation twin;
  ASSERT_NE(world_open(twin, open_mode::start, GetParam()), nullptr);
  for (int cycle = 0; cycle < 40; ++cycle) world_step(twin);
  model_copy copy;
  std::memcpy(copy.bytes.data(), twin.engine.block, view_area_bytes);
  struct frame_case {
    std::uint8_t flags, mask, weather, paused;
    std::uint32_t time;
  };
  const frame_case frames[] = {{0, 15, 1, 0, 10},     {0, 15, 0, 0, 611},  {8, 1, 1, 0, 612},
                               {0, 2, 1, 1, 1212},    {1, 15, 1, 1, 1213}, {0, 12, 1, 0, 1812},
                               {4, 15, 0, 0, 1813},   {0, 15, 1, 0, 5},    {0, 15, 1, 0, 700},
                               {255, 15, 1, 0, 1301}, {0, 3, 0, 0, 1302},  {0, 15, 1, 0, 1902}};
  for (std::uint32_t k = 0; k < 60; ++k) {
    const frame_case& f = frames[k % 12];
    const std::uint32_t time = f.time + 2000 * (k / 12);
    const std::uint8_t engine_result = world_frame(sim, f.flags, f.mask, f.weather, f.paused, time);
    const std::uint8_t flags = model_frame_flags(twin, f.flags, f.mask, f.paused, time);
    model_views mv = copy.views();
    model_compose(twin.w, mv, twin.engine.view, time, twin.engine.being_steps_last, flags,
                  f.weather, icons());
    EXPECT_EQ(engine_result, flags) << "frame " << k;
    EXPECT_EQ(sim.engine.being_steps_last, twin.engine.being_steps_last) << "frame " << k;
    EXPECT_EQ(sim.engine.period_start, twin.engine.period_start) << "frame " << k;
    EXPECT_EQ(first_difference(sim.engine.block, copy.bytes.data(), view_area_bytes), -1)
        << "frame " << k;
  }
  // The last being gone: every unpaused frame asks for every visible view, the Terrain shows
  // an erased buffer and the Map keeps its last land.
  for (simulation* both : {&sim, &twin}) {
    both->w.number_beings = 0;
    both->w.selected_being = -1;
  }
  for (std::uint8_t mask : {std::uint8_t{15}, std::uint8_t{1}, std::uint8_t{6}}) {
    const std::uint32_t time = 30000u + mask;
    const std::uint8_t engine_result = world_frame(sim, 0, mask, 1, 0, time);
    std::uint8_t flags = world_step(twin);
    EXPECT_EQ(flags, 255);
    twin.engine.frame_time = time;
    if (time - twin.engine.period_start > 600) {
      twin.engine.period_start = time;
      twin.engine.being_steps_last = twin.engine.being_steps_sum;
      twin.engine.being_steps_sum = 0;
    }
    flags = static_cast<std::uint8_t>((flags | 2 | (twin.w.sighting_flag ? 13 : 0)) & mask);
    EXPECT_EQ(engine_result, flags);
    model_views mv = copy.views();
    model_compose(twin.w, mv, twin.engine.view, time, twin.engine.being_steps_last, flags, 1,
                  icons());
    EXPECT_EQ(first_difference(sim.engine.block, copy.bytes.data(), view_area_bytes), -1)
        << "mask " << int(mask);
  }
  world_release(twin);
}

INSTANTIATE_TEST_SUITE_P(seeds, view_model_world,
                         ::testing::Values(42u, 7u, 1234u, 65535u, 2026122209u));

// The primitives on their own: every character code, lines in every direction, the palette.
TEST(view_model_primitives, FontPaletteAndPicturesAgree) {
  for (std::uint8_t glyph : glyph_index) EXPECT_LT(glyph, glyph_count);
  for (std::uint32_t code = 0; code < 256; ++code)
    EXPECT_EQ(glyph_mask_of(static_cast<std::uint8_t>(code)),
              model_glyph_mask(static_cast<std::uint8_t>(code)))
        << code;
  // Every printable text position draws the same pixels.
  for (std::uint32_t code = 1; code < 256; ++code) {
    const char text[3] = {'A', static_cast<char>(code), 0};
    std::vector<std::uint8_t> engine(8192, 255), model(8192, 255);
    text_render(text, 17, 100, pixel_pen_mono(engine.data()));
    model_image image{model.data(), 8192, 1, 0, 0};
    model_text(image, text, 17, 100);
    EXPECT_EQ(engine, model) << code;
  }
  for (std::uint32_t k = 0; k < 256; ++k)
    EXPECT_EQ(sine_table[k],
              static_cast<std::int32_t>(std::floor(26880.0 * std::sin(2 * M_PI * k / 256.0))))
        << k;
  model_rgb keys{}, shown{};
  model_palette_build(keys);
  model_palette_display(shown);
  palette built{};
  palette_build(built, palette_keys);
  const palette& got = palette_get();
  const std::uint32_t* rgb = rgb_table_get();
  for (std::uint32_t k = 0; k < 256; ++k) {
    EXPECT_EQ(built.entries[k].red, keys.channel[k][0]) << k;
    EXPECT_EQ(built.entries[k].green, keys.channel[k][1]) << k;
    EXPECT_EQ(built.entries[k].blue, keys.channel[k][2]) << k;
    EXPECT_EQ(got.entries[k].red, shown.channel[k][0]) << k;
    EXPECT_EQ(got.entries[k].green, shown.channel[k][1]) << k;
    EXPECT_EQ(got.entries[k].blue, shown.channel[k][2]) << k;
    EXPECT_EQ(rgb[k], model_rgb_word(shown, k)) << k;
  }
  EXPECT_EQ(keys.channel[1][0], 100);
  EXPECT_EQ(keys.channel[1][1], 163);
  EXPECT_EQ(keys.channel[1][2], 280);
  // view_to_rgb of a picture with every index and a striped 1-bit image.
  std::vector<std::uint8_t> indexed(65536), mono(8192);
  for (std::uint32_t k = 0; k < 65536; ++k) indexed[k] = static_cast<std::uint8_t>(k * 7 + k / 256);
  for (std::uint32_t k = 0; k < 8192; ++k) mono[k] = static_cast<std::uint8_t>(k * 13 + 5);
  std::vector<std::uint32_t> out(65536);
  view_to_rgb(indexed.data(), image_kind::indexed, out.data());
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x)
      ASSERT_EQ(out[x + 256 * (255 - y)], model_rgb_word(shown, indexed[x + 256 * y]));
  for (image_kind kind : {image_kind::mono_meters, image_kind::mono_brain}) {
    const std::uint32_t rows = kind == image_kind::mono_meters ? 50 : 256;
    std::fill(out.begin(), out.end(), 0x12345678u);
    view_to_rgb(mono.data(), kind, out.data());
    for (std::uint32_t y = 0; y < rows; ++y)
      for (std::uint32_t x = 0; x < 256; ++x) {
        const bool ink = ((mono[32 * y + x / 8] >> (7 - x % 8)) & 1) == 0;
        ASSERT_EQ(out[x + 256 * (rows - 1 - y)], ink ? 0xFFFFFFFFu : 0u);
      }
    for (std::uint32_t k = 256 * rows; k < 65536; ++k) ASSERT_EQ(out[k], 0x12345678u);
  }
}

TEST(view_model_primitives, LinesInEveryDirection) {
  for (std::int32_t dx = -12; dx <= 12; ++dx)
    for (std::int32_t dy = -12; dy <= 12; ++dy) {
      std::vector<std::pair<std::int32_t, std::int32_t>> walked;
      line_walker record{
          [](std::int32_t x, std::int32_t y, void* c) -> std::int32_t {
            static_cast<std::vector<std::pair<std::int32_t, std::int32_t>>*>(c)->push_back({x, y});
            return 0;
          },
          &walked};
      line_trace(40, 20, dx, dy, record);
      EXPECT_EQ(walked, model_line_points(40, 20, dx, dy)) << dx << " " << dy;
    }
}

// A buffer with guard bytes on both sides, to see that nothing is written outside it.
struct guarded {
  static constexpr std::int32_t guard = 70000;
  std::vector<std::uint8_t> bytes;
  std::int32_t size;
  explicit guarded(std::int32_t n) : bytes(static_cast<std::size_t>(n + 2 * guard), 255), size(n) {}
  std::uint8_t* data() { return bytes.data() + guard; }
  bool guards_intact() const {
    for (std::int32_t k = 0; k < guard; ++k)
      if (bytes[k] != 255 || bytes[guard + size + k] != 255) return false;
    return true;
  }
};

class view_model_extremes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_open(sim, open_mode::start, 42), nullptr);
    for (int cycle = 0; cycle < 10; ++cycle) world_step(sim);
    sim.w.selected_being = 0;
  }
  void TearDown() override { world_release(sim); }

  // The engine's meters and the model's for the selected being as it stands; the model's
  // count of pixels outside the buffer.
  std::int32_t meters_both(std::vector<std::uint8_t>& engine, std::vector<std::uint8_t>& model) {
    guarded g(1600);
    meters_draw(sim.w, g.data());
    EXPECT_TRUE(g.guards_intact());
    engine.assign(g.data(), g.data() + 1600);
    model.assign(1600, 255);
    model_image image{model.data(), 1600, 1, 0, 0};
    model_meters(sim.w, icons(), image);
    return image.outside;
  }
  simulation sim;
};

// Speed, energy, facing and the clock as a saved world or a script may leave them. Wherever
// the drawing stays inside the buffer the engine matches it exactly; a speed or energy mark
// that would land above the buffer stays on its top row.
TEST_F(view_model_extremes, MetersForEveryReading) {
  being& b = sim.w.beings[0];
  const std::uint16_t energies[] = {0,    127,  128,  3855, 5119, 5120,
                                    5247, 5248, 5760, 5887, 5888, 65535};
  struct clock_case {
    std::uint16_t time, date;
  };
  const clock_case clocks[] = {{0, 0}, {1439, 36399}, {65535, 65535}, {700, 12345}};
  std::int32_t cases = 0;
  for (std::uint32_t speed = 0; speed < 256; ++speed)
    for (std::uint16_t energy : energies)
      for (std::uint32_t k = 0; k < 4; ++k) {
        b.speed = static_cast<std::uint8_t>(speed);
        b.energy = energy;
        b.facing = static_cast<std::uint8_t>(speed * 7 + k * 64);
        b.id_number = static_cast<std::uint16_t>(speed * 2654435761u >> 7);
        b.location_x = k == 3 ? 65535 : static_cast<std::uint16_t>(k * 8191);
        b.location_y = static_cast<std::uint16_t>(16383 - k * 5000);
        sim.w.land->time = clocks[k].time;
        sim.w.land->date = clocks[k].date;
        std::vector<std::uint8_t> engine, model;
        const std::int32_t outside = meters_both(engine, model);
        if (speed > 45 || (energy >> 7) > 45) {
          EXPECT_GT(outside, 0);
          if (speed > 45) b.speed = 45;
          if ((energy >> 7) > 45) b.energy = 45 << 7;
          std::vector<std::uint8_t> pinned_engine, pinned;
          EXPECT_EQ(meters_both(pinned_engine, pinned), 0);
          EXPECT_EQ(engine, pinned) << "speed " << speed << " energy " << energy;
        } else {
          EXPECT_EQ(outside, 0);
          EXPECT_EQ(engine, model) << "speed " << speed << " energy " << energy;
        }
        ++cases;
      }
  EXPECT_EQ(cases, 256 * 12 * 4);
}

TEST_F(view_model_extremes, TerrainForEveryFacingAtTheEdges) {
  struct place {
    std::int32_t bx, by;
  };
  const std::uint8_t* topography = landscape_topography(*sim.w.land);
  // Being marks at and around the viewers, so the corner rule is met at the seam too.
  std::vector<std::uint8_t> map(topography, topography + 65536);
  for (std::uint32_t k = 0; k < 65536; k += 97) map[k] = static_cast<std::uint8_t>(253 + k % 3);
  map[0] = 254;
  map[255] = 253;
  map[65535] = 255;
  for (place p : {place{0, 0}, {255, 255}, {255, 0}, {1023, 1023}, {128, 77}}) {
    for (std::uint32_t facing = 0; facing < 256; ++facing) {
      guarded engine(65536);
      std::vector<std::uint8_t> model(65536, 7);
      terrain_draw(engine.data(), topography, map.data(), static_cast<std::uint8_t>(facing), p.bx,
                   p.by);
      model_terrain(model.data(), topography, map.data(), static_cast<std::int32_t>(facing), p.bx,
                    p.by);
      ASSERT_TRUE(engine.guards_intact());
      ASSERT_EQ(first_difference(engine.data(), model.data(), 65536), -1)
          << "facing " << facing << " at " << p.bx << "," << p.by;
      // Every pixel is written: the model started from 7, a value no column keeps by chance
      // everywhere.
    }
  }
}

// Rough made-up land against the model: cliffs of up to 255 rows fill many rows in one step
// (and none in the next), and marks both in the map and in heights of 253 and more.
TEST(view_model_terrain, RoughRandomLandAtEveryFacing) {
  std::mt19937 draw(7331);
  enum class land_kind { noise, terraces, ridges };
  for (land_kind kind : {land_kind::noise, land_kind::terraces, land_kind::ridges}) {
    std::vector<std::uint8_t> topography(65536), map(65536);
    for (std::uint32_t k = 0; k < 65536; ++k) {
      const std::uint32_t x = k & 255, y = k >> 8;
      switch (kind) {
        case land_kind::noise:
          topography[k] = static_cast<std::uint8_t>(draw());
          break;
        case land_kind::terraces:
          topography[k] = static_cast<std::uint8_t>(((x / 9 + y / 13) % 6) * 50);
          break;
        case land_kind::ridges:
          topography[k] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
          break;
      }
      map[k] = draw() % 23 == 0 ? static_cast<std::uint8_t>(253 + draw() % 3) : topography[k];
    }
    for (std::uint32_t facing = 0; facing < 256; ++facing) {
      const std::int32_t bx = static_cast<std::int32_t>(draw() % 1024);
      const std::int32_t by = static_cast<std::int32_t>(draw() % 1024);
      guarded engine(65536);
      std::vector<std::uint8_t> model(65536, 7);
      terrain_draw(engine.data(), topography.data(), map.data(), static_cast<std::uint8_t>(facing),
                   bx, by);
      model_terrain(model.data(), topography.data(), map.data(), static_cast<std::int32_t>(facing),
                    bx, by);
      ASSERT_TRUE(engine.guards_intact());
      ASSERT_EQ(first_difference(engine.data(), model.data(), 65536), -1)
          << "land " << static_cast<int>(kind) << " facing " << facing << " at " << bx << "," << by;
    }
  }
}

TEST_F(view_model_extremes, TheWholeCubeChangedAtEveryAngle) {
  std::vector<std::uint8_t> grid(65536);
  for (std::uint32_t k = 0; k < 32768; ++k) {
    grid[k] = static_cast<std::uint8_t>(k % 7 == 0 ? 31 : 255);  // one cell in seven unchanged
    grid[32768 + k] = 0;
  }
  for (std::int32_t tilt = 0; tilt < 256; ++tilt)
    for (std::int32_t spin = tilt % 16; spin < 256; spin += 16) {
      guarded engine(8192);
      std::vector<std::uint8_t> model(8192, 255);
      brain_draw(grid.data(), tilt, spin, 987654, pixel_pen_mono(engine.data()));
      model_image image{model.data(), 8192, 1, 0, 0};
      model_brain(grid.data(), tilt, spin, 987654, image);
      ASSERT_EQ(image.outside, 0) << tilt << " " << spin;
      ASSERT_TRUE(engine.guards_intact());
      ASSERT_EQ(first_difference(engine.data(), model.data(), 8192), -1) << tilt << " " << spin;
    }
}

TEST_F(view_model_extremes, RateLines) {
  struct rate_case {
    std::int32_t rate;
    const char* text;  // from the description, or none where only the model speaks
  };
  const rate_case cases[] = {{0, "     0.0 BCPS      "},
                             {5, "     0.5 BCPS      "},
                             {123, "    12.3 BCPS      "},
                             {1000000, "100000.0 BCPS      "},
                             {9999999, "999999.9 BCPS      "},
                             {10000000, "000000.0 BCPS      "},
                             {2147483647, nullptr},
                             {-1, nullptr},
                             {-123, nullptr},
                             {-2147483647 - 1, nullptr}};
  for (const rate_case& c : cases) {
    char engine[20], model[20];
    brain_rate_text(c.rate, engine);
    model_rate_text(c.rate, model);
    EXPECT_STREQ(engine, model) << c.rate;
    if (c.text != nullptr) {
      EXPECT_STREQ(model, c.text) << c.rate;
    }
  }
}

TEST_F(view_model_extremes, MapMarksForEveryFacingAndPulse) {
  sim.w.land->time = 700;  // by day, so every being is awake
  being& b = sim.w.beings[1];
  b.speak = 9;
  for (std::uint16_t x : {0, 63, 64, 16383, 65535})
    for (std::uint32_t facing = 0; facing < 256; ++facing)
      for (std::uint32_t frame_time = 0; frame_time < 80; frame_time += 8)
        for (std::int32_t selected : {0, 1}) {
          b.location_x = x;
          b.location_y = static_cast<std::uint16_t>(16383 - x);
          b.facing = static_cast<std::uint8_t>(facing);
          sim.w.selected_being = selected;
          guarded engine(65536);
          std::vector<std::uint8_t> model(65536, 255);
          indexed_ink ink{engine.data(), 254};
          map_draw_being(sim.w, 1, frame_time, ink);
          model_image image{model.data(), 65536, 0, 0, 254};
          model_map_being(sim.w, 1, frame_time, image);
          ASSERT_TRUE(engine.guards_intact());
          ASSERT_EQ(image.outside, 0);
          ASSERT_EQ(ink.index, image.index);
          ASSERT_EQ(first_difference(engine.data(), model.data(), 65536), -1)
              << x << " " << facing << " " << frame_time << " " << selected;
        }
}

// A selection past the being table names no being; one past the live beings but inside the
// table draws that slot as it stands.
TEST_F(view_model_extremes, SelectionsOutsideTheLiveBeings) {
  const std::int32_t max = static_cast<std::int32_t>(sim.w.max_beings);
  struct selection_case {
    std::int32_t engine, model;
  };
  for (selection_case c : {selection_case{max, -1},
                           {max + 1000, -1},
                           {-7, -1},
                           {static_cast<std::int32_t>(sim.w.number_beings),
                            static_cast<std::int32_t>(sim.w.number_beings)},
                           {max - 1, max - 1}}) {
    for (std::uint8_t flags : {std::uint8_t{15}, std::uint8_t{8}, std::uint8_t{4}}) {
      model_copy copy;
      std::memcpy(copy.bytes.data(), sim.engine.block, view_area_bytes);
      brain_view_state model_state = sim.engine.view;
      model_views mv = copy.views();
      sim.w.selected_being = c.model;
      model_compose(sim.w, mv, model_state, 3, 77, flags, 1, icons());
      sim.w.selected_being = c.engine;
      views_compose(sim.w, world_view_buffers(sim), sim.engine.view, compose_clock{3, 77}, flags,
                    1);
      EXPECT_EQ(first_difference(sim.engine.block, copy.bytes.data(), view_area_bytes), -1)
          << c.engine << " flags " << int(flags);
      EXPECT_EQ(sim.engine.view.spin, model_state.spin);
    }
  }
}

// The about text: the twelve lines where they stand; a name too long for its line is cut at
// the last whole cell inside the view.
TEST_F(view_model_extremes, AboutText) {
  const std::string long_name(300, 'W');
  struct name_case {
    const char* platform;
    const char* interface;
  };
  for (name_case c : {name_case{"Windows", "Pallomer Interface"},
                      {long_name.c_str(), long_name.c_str()},
                      {"", "x"}}) {
    guarded engine(8192);
    std::memset(engine.data(), 0, 8192);
    brain_view_state state{0, 118, 0};
    about_toggle(state, engine.data(), c.platform, c.interface);
    EXPECT_EQ(state.about_shown, 1);
    ASSERT_TRUE(engine.guards_intact());
    std::vector<std::uint8_t> model(8192, 255);
    model_image image{model.data(), 8192, 1, 0, 0};
    for (std::uint32_t i = 0; i < about_line_count; ++i) {
      const about_line& line = about_lines[i];
      std::string text = line.text != nullptr ? line.text : (i == 2 ? c.platform : c.interface);
      if (line.text == nullptr) text = text.substr(0, static_cast<std::size_t>((256 - line.x) / 8));
      model_text(image, text.c_str(), line.x, line.y);
    }
    EXPECT_EQ(image.outside, 0);
    EXPECT_EQ(first_difference(engine.data(), model.data(), 8192), -1);
    about_toggle(state, engine.data(), c.platform, c.interface);
    EXPECT_EQ(state.about_shown, 0);
  }
  // The fixed lines say what they are.
  EXPECT_STREQ(about_lines[0].text, "the Veldmoor Simulation ");
  EXPECT_EQ(about_lines[0].x, 8);
  EXPECT_EQ(about_lines[0].y, 24);
  EXPECT_EQ(about_lines[11].y, 204);
}

}  // namespace

namespace {

// The second drawing itself against the worked examples of the description, so that it does
// not merely agree with the engine.
TEST(view_model_examples, TheWorkedExamples) {
  std::vector<std::uint8_t> mono(8192, 255);
  auto ink_at = [&](std::int32_t x, std::int32_t y) {
    return ((mono[32 * y + x / 8] >> (7 - x % 8)) & 1) == 0;
  };
  auto ink_count = [&]() {
    std::int32_t n = 0;
    for (std::int32_t y = 0; y < 256; ++y)
      for (std::int32_t x = 0; x < 256; ++x) n += ink_at(x, y);
    return n;
  };
  model_image image{mono.data(), 8192, 1, 0, 0};
  model_text(image, "-", 0, 0);
  EXPECT_EQ(ink_count(), 4);
  for (auto [x, y] : {std::pair{1, 4}, {2, 4}, {4, 4}, {5, 4}}) EXPECT_TRUE(ink_at(x, y));
  std::fill(mono.begin(), mono.end(), 255);
  model_text(image, "1", 8, 0);
  EXPECT_EQ(ink_count(), 6);
  for (std::int32_t y : {1, 2, 3, 5, 6, 7}) EXPECT_TRUE(ink_at(14, y));
  std::fill(mono.begin(), mono.end(), 255);
  model_text(image, "AB\nC", 0, 0);
  std::vector<std::uint8_t> ab(8192, 255);
  model_image ab_image{ab.data(), 8192, 1, 0, 0};
  model_text(ab_image, "ab", 0, 0);
  EXPECT_EQ(mono, ab);
  EXPECT_EQ(model_glyph_mask('0'), model_glyph_mask('O'));
  EXPECT_EQ(model_glyph_mask('#'), 0);

  // The cube at tilt 0 and spin 0: the centre cell lands on (128, 128).
  std::vector<std::uint8_t> grid(65536, 0);
  grid[16 + 32 * 16 + 1024 * 16] = 96;
  std::fill(mono.begin(), mono.end(), 255);
  model_brain(grid.data(), 0, 0, 0, image);
  EXPECT_TRUE(ink_at(128, 128));
  char rate[20];
  model_rate_text(123, rate);
  EXPECT_STREQ(rate, "    12.3 BCPS      ");

  // The map: a being at (100, 100) facing east, awake, speaking.
  auto made = hand_world::make(720);
  made->fill(150);
  being& b = made->being_add(100, 100, 0);
  b.speak = 1;
  std::vector<std::uint8_t> map(65536, 0);
  model_image map_image{map.data(), 65536, 0, 0, 254};
  model_map_being(made->w, 0, 0, map_image);
  EXPECT_EQ(map[103 + 256 * 98], 253);
  EXPECT_EQ(map[103 + 256 * 102], 253);
  EXPECT_EQ(map[99 + 256 * 99], 254);
  EXPECT_EQ(map[101 + 256 * 101], 254);
  std::int32_t marked = 0;
  for (std::uint8_t v : map) marked += v != 0;
  EXPECT_EQ(marked, 11);
  std::fill(map.begin(), map.end(), 0);
  made->w.selected_being = 0;
  map_image.index = 254;
  model_map_being(made->w, 0, 48, map_image);
  EXPECT_EQ(map[107 + 256 * 98], 253);  // 6 out, one more for the selection
  EXPECT_EQ(map[100 + 256 * 98], 254);  // the ring

  // The terrain: flat land, the sea, an eye in the sea.
  std::vector<std::uint8_t> terrain(65536, 0), topography(65536, 150), marks(65536, 150);
  model_terrain(terrain.data(), topography.data(), marks.data(), 37, 10, 20);
  EXPECT_EQ(std::count(terrain.begin(), terrain.end(), 150), 65536);
  std::fill(topography.begin(), topography.end(), 100);
  std::fill(marks.begin(), marks.end(), 100);
  model_terrain(terrain.data(), topography.data(), marks.data(), 200, 0, 255);
  EXPECT_EQ(std::count(terrain.begin(), terrain.end(), 100), 65536);

  // The meters: time 0 puts the minute hand straight up; energy 128 marks row 44; the
  // compass tick for m = 0 runs from (75, 41) to (75, 45).
  made->ground.land.time = 0;
  b.energy = 128;
  std::vector<std::uint8_t> meters(1600, 255);
  model_image meters_image{meters.data(), 1600, 1, 0, 0};
  const std::uint8_t blank[7][128] = {};
  model_meters(made->w, blank, meters_image);
  auto meter_ink = [&](std::int32_t x, std::int32_t y) {
    return ((meters[32 * y + x / 8] >> (7 - x % 8)) & 1) == 0;
  };
  for (std::int32_t y = 12; y <= 25; ++y) EXPECT_TRUE(meter_ink(25, y)) << y;
  for (std::int32_t x = 124; x <= 130; ++x) EXPECT_TRUE(meter_ink(x, 44)) << x;
  for (std::int32_t y = 41; y <= 45; ++y) EXPECT_TRUE(meter_ink(75, y)) << y;
  EXPECT_FALSE(meter_ink(109, 44));  // speed 0: no mark
}

}  // namespace
