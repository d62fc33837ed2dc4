/*
 * Tests what views_compose writes into the meters, brain, map and terrain buffers for given
 * refresh flags, selection, errors and about text, and where view_geometry places those views. A
 * fixture allocates a fresh world for each test, takes its view buffers and erases them, so a byte
 * still at 255 was left blank. Tests add beings, set the selection, compose, then compare bytes
 * with an image drawn directly by text_render, brain_draw or meters_draw, or with single map
 * cells. The spin kept in the engine's view carries over from one compose to the next, so the
 * number of earlier brain refreshes matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/brain_cells.h"
#include "core/error_report.h"
#include "display/brain_view.h"
#include "display/font.h"
#include "display/meters_view.h"
#include "display/pixel.h"
#include "display/views.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"

namespace {

// A laid-out block with flat land at 200 by day, no beings and calm air; the views erased.
class views_fixture : public ::testing::Test {
 protected:
  // Allocation comes first because the land pointer and the view buffers are used right after it.
  // A failed assertion here skips the test body, yet TearDown still runs. The single erase
  // starting at meters covers all four views, since they lie in one stretch of view_area_bytes.
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    std::memset(landscape_topography(*sim.w.land), 200, map_cells);
    sim.w.land->time = 720;
    sim.w.selected_being = -1;
    views = world_view_buffers(sim);
    bytes_erase(views.meters, view_area_bytes);
  }
  void TearDown() override { world_release(sim); }

  // Takes the next free table slot, so the first being added is number 0, the value tests put in
  // selected_being. A map cell is 64 location units wide: column 100 gives 6410, which is 10 units
  // inside cell 100.
  being& add(std::uint32_t column, std::uint32_t row, std::uint8_t facing = 0) {
    being& b = sim.w.beings[sim.w.number_beings++];
    b.location_x = static_cast<std::uint16_t>(column * 64 + 10);
    b.location_y = static_cast<std::uint16_t>(row * 64 + 10);
    b.facing = facing;
    b.energy = being_birth_energy;
    b.id_number = 2;
    return b;
  }
  // The fixed 1234 is also what brain_expected hands to brain_draw; the two must agree or the
  // brain images differ.
  void compose(std::uint8_t flags, std::uint8_t weather_shown = 1, std::uint32_t time = 0) {
    views_compose(sim.w, views, sim.engine.view, compose_clock{time, 1234}, flags, weather_shown);
  }
  std::vector<std::uint8_t> area() const {
    return std::vector<std::uint8_t>(views.meters, views.meters + view_area_bytes);
  }
  std::vector<std::uint8_t> buffer(const std::uint8_t* start, std::size_t length) const {
    return std::vector<std::uint8_t>(start, start + length);
  }
  // The brain view as brain_draw alone draws being `slot` at `spin` over an erased buffer.
  std::vector<std::uint8_t> brain_expected(std::uint32_t slot, std::int32_t spin) const {
    // Spin is passed in while tilt is read from the live view, so the caller states which spin the
    // compared frame was drawn with. The 8192 bytes are 256 by 256 pixels at one bit each.
    std::vector<std::uint8_t> grid(brain_grid_bytes);
    brain_grid_copy_out(sim.w, slot, grid.data());
    std::vector<std::uint8_t> expected(8192, 255);
    brain_draw(grid.data(), sim.engine.view.tilt, spin, 1234, pixel_pen_mono(expected.data()));
    return expected;
  }
  void brain_scribble(std::uint32_t slot) {
    // Writes every 37th cell, with the value cut to a byte: cell 37 gets 481 - 256 = 225.
    for (std::uint32_t i = 0; i < brain_cell_count; i += 37)
      brain_cell_write(sim.w, slot, i, static_cast<std::uint8_t>(i * 13));
  }

  simulation sim;
  view_buffers views = {};
};

TEST_F(views_fixture, NoFlagsChangeNoBuffer) {
  add(10, 10);
  sim.w.selected_being = 0;
  const std::vector<std::uint8_t> before = area();
  compose(0);
  compose(0xF0);  // only the low four bits are read
  EXPECT_EQ(area(), before);
  // With a being selected, a stray brain refresh would have moved the spin to 2.
  EXPECT_EQ(sim.engine.view.spin, 0);
}

TEST_F(views_fixture, ErrorsTakeTheBrainViewAndStopTheSpin) {
  add(10, 10);
  sim.w.selected_being = 0;
  report_error(sim.w.report, "Land Unset");
  sim.engine.view.about_shown = 1;
  compose(refresh_brain);
  std::vector<std::uint8_t> expected(8192, 255);
  text_render("Land Unset", 8, 12, pixel_pen_mono(expected.data()));
  text_render(sim.w.report.errors.slots[1], 8, 24, pixel_pen_mono(expected.data()));
  EXPECT_EQ(buffer(views.brain, 8192), expected);
  EXPECT_EQ(sim.engine.view.spin, 0);
  EXPECT_EQ(sim.engine.view.about_shown, 0);  // an error takes the about text down
  // At the cap the last line is the marker.
  for (int i = 0; i < 30; ++i) report_error(sim.w.report, "Weather Unset");
  compose(refresh_brain);
  std::vector<std::uint8_t> capped(8192, 255);
  // There have been 31 reports, but only 19 lines are drawn, 12 pixels apart from y = 12 to y =
  // 228. The first report keeps its place at the top.
  for (int j = 0; j <= 18; ++j) {
    const char* text = j == 0 ? "Land Unset" : j == 18 ? error_marker_text : "Weather Unset";
    text_render(text, 8, 12 * (j + 1), pixel_pen_mono(capped.data()));
  }
  EXPECT_EQ(buffer(views.brain, 8192), capped);
}

TEST_F(views_fixture, AboutTextStaysUntilToggledOff) {
  add(10, 10);
  brain_scribble(0);
  sim.w.selected_being = 0;
  about_toggle(sim.engine.view, views.brain, "Linux", "Qt 6 Widgets");
  EXPECT_EQ(sim.engine.view.about_shown, 1);
  const std::vector<std::uint8_t> about = buffer(views.brain, 8192);
  std::vector<std::uint8_t> expected(8192, 255);
  for (const about_line& line : about_lines) {
    // Two lines in the table carry no text of their own: the one at y = 60 takes the platform name
    // and the other the toolkit name.
    const char* text = line.text != nullptr ? line.text : line.y == 60 ? "Linux" : "Qt 6 Widgets";
    text_render(text, line.x, line.y, pixel_pen_mono(expected.data()));
  }
  EXPECT_EQ(about, expected);
  compose(refresh_brain);
  EXPECT_EQ(buffer(views.brain, 8192), about);
  EXPECT_EQ(sim.engine.view.spin, 0);
  // The second toggle only takes it down; the next brain drawing erases it.
  about_toggle(sim.engine.view, views.brain, "Linux", "Qt 6 Widgets");
  EXPECT_EQ(sim.engine.view.about_shown, 0);
  EXPECT_EQ(buffer(views.brain, 8192), about);
  compose(refresh_brain);
  // Spin 0 is expected because the compose made while the about text was up did not advance it.
  EXPECT_EQ(buffer(views.brain, 8192), brain_expected(0, 0));
}

TEST_F(views_fixture, AboutTextFitsItsLines) {
  for (const about_line& line : about_lines) {
    if (line.text == nullptr) continue;
    // Characters are 8 pixels wide, so a line's end is its x plus 8 per character.
    EXPECT_LE(line.x + 8 * static_cast<std::int32_t>(std::strlen(line.text)), 256 + 1) << line.text;
  }
  // A long platform name is cut at the edge of the view instead of running on.
  std::vector<std::uint8_t> long_name(300, 'W');
  long_name.push_back(0);
  about_toggle(sim.engine.view, views.brain, reinterpret_cast<const char*>(long_name.data()), "");
  EXPECT_EQ(sim.engine.view.about_shown, 1);
  // Uncut, the characters past the edge would land at the start of the rows below.
  for (int y = 60; y <= 70; ++y) EXPECT_EQ(views.brain[32 * y], 255) << y;
  // A row is 32 bytes of 8 pixels, so byte 30 of row 61 holds pixels 240 to 247.
  EXPECT_NE(views.brain[32 * 61 + 30], 255);  // the 31st character is drawn
}

TEST_F(views_fixture, BrainSpinsTwoAFrame) {
  add(10, 10);
  brain_scribble(0);
  sim.w.selected_being = 0;
  compose(refresh_brain);
  EXPECT_EQ(buffer(views.brain, 8192), brain_expected(0, 0));
  compose(refresh_brain);
  EXPECT_EQ(buffer(views.brain, 8192), brain_expected(0, 2));
  // Two frames are already drawn, so this brings the total to 128; at 2 a frame the spin reaches
  // 256 and wraps to 0.
  for (int i = 2; i < 128; ++i) compose(refresh_brain);
  EXPECT_EQ(sim.engine.view.spin, 0);
}

TEST_F(views_fixture, NoSelectionLeavesTheViewsButTheWeatherAndTerrain) {
  add(10, 10);
  sim.w.selected_being = -1;
  sim.w.weather->values[weather_pressure_index(3, 4)] = 100000;
  const std::vector<std::uint8_t> before = area();
  compose(refresh_map);
  std::vector<std::uint8_t> after = area();
  std::vector<std::uint32_t> changed;
  for (std::uint32_t i = 0; i < view_area_bytes; ++i)
    if (after[i] != before[i]) changed.push_back(i);
  // One weather cell covers two by two map cells and marks two of them on a diagonal: cell (3, 4)
  // marks (6, 8) and (7, 9). Listing every changed offset also proves that no land was drawn.
  EXPECT_EQ(changed, (std::vector<std::uint32_t>{map_buffer_offset + 6 + 256 * 8,
                                                 map_buffer_offset + 7 + 256 * 9}));
  compose(refresh_map);
  EXPECT_EQ(area(), after);
  compose(refresh_terrain, 0);
  EXPECT_EQ(buffer(views.terrain, 65536), std::vector<std::uint8_t>(65536, 255));
  compose(refresh_meters | refresh_brain, 0);
  EXPECT_EQ(buffer(views.meters, 1600), buffer(before.data(), 1600));
  EXPECT_EQ(buffer(views.brain, 8192), std::vector<std::uint8_t>(8192, 255));
}

TEST_F(views_fixture, MapMarksSeenAndUnseenBeings) {
  add(100, 100, 0);  // the selected being, looking east
  add(110, 100);     // ahead on flat land: seen
  add(90, 100);      // behind it: not seen
  sim.w.selected_being = 0;
  compose(refresh_map, 0);
  const std::uint8_t* map = views.map;
  // Map bytes are indexed as column + 256 * row; a seen being is 255 and an unseen one 254.
  EXPECT_EQ(map[100 + 256 * 100], 255);
  EXPECT_EQ(map[110 + 256 * 100], 255);
  EXPECT_EQ(map[90 + 256 * 100], 254);
  EXPECT_EQ(map[100 + 256 * 98], 255);  // the selection ring
  EXPECT_EQ(map[50 + 256 * 50], 200);   // the land
}

TEST_F(views_fixture, TerrainReadsTheRebuiltMapAndNeverTheWeather) {
  add(100, 100, 0);
  add(101, 100);
  sim.w.selected_being = 0;
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) sim.w.weather->values[weather_pressure_index(x, y)] = 200000;
  compose(refresh_terrain, 0);
  const std::vector<std::uint8_t> without_weather = buffer(views.terrain, 65536);
  // Erasing the map first means that the land and weather values found in it below must come from
  // the next compose.
  bytes_erase(views.map, 65536);
  compose(refresh_terrain, 1);
  // The Map's land, beings and weather were rebuilt for it, though the Map was not asked for.
  EXPECT_EQ(views.map[100 + 256 * 100], 220);
  EXPECT_EQ(views.map[100 + 256 * 101], 255);
  EXPECT_EQ(views.map[50 + 256 * 51], 200);
  // The stipple comes after the terrain: it covers none of the marks the terrain shows.
  EXPECT_EQ(buffer(views.terrain, 65536), without_weather);
  std::vector<int> seen(256, 0);
  for (std::uint32_t i = 0; i < 65536; ++i) seen[views.terrain[i]] = 1;
  EXPECT_EQ(seen[200], 1);
  EXPECT_EQ(seen[255], 1);
  // The meters were not asked for.
  EXPECT_EQ(buffer(views.meters, 1600), std::vector<std::uint8_t>(1600, 255));
}

TEST_F(views_fixture, MetersNeedTheirBitAndASelection) {
  add(10, 10);
  sim.w.selected_being = 0;
  compose(refresh_meters);
  std::vector<std::uint8_t> expected(1600, 255);
  meters_draw(sim.w, expected.data());
  EXPECT_EQ(buffer(views.meters, 1600), expected);
  // Guards against an empty comparison: if meters_draw drew nothing, the check above would pass on
  // two blank buffers.
  EXPECT_NE(expected, std::vector<std::uint8_t>(1600, 255));
}

TEST(ViewGeometry, FourPlacesThatDoNotOverlap) {
  // Only the addresses of these arrays matter, to tell which buffer each placement returns.
  std::uint8_t a[1], b[1], c[1], d[1];
  const view_buffers views = {a, b, c, d};
  struct place_case {
    std::uint32_t view;
    std::uint8_t* buffer;
    image_kind kind;
    std::int32_t left, top, width, height;
  };
  const place_case cases[] = {{0, a, image_kind::mono_meters, 10, 50, 256, 50},
                              {1, b, image_kind::mono_brain, 10, 428, 256, 256},
                              {2, c, image_kind::indexed, 286, 136, 256, 256},
                              {3, d, image_kind::indexed, 10, 136, 256, 256}};
  for (const place_case& k : cases) {
    view_placement p = {};
    ASSERT_EQ(view_geometry(views, k.view, p), 0);
    EXPECT_EQ(p.buffer, k.buffer);
    EXPECT_EQ(p.kind, k.kind);
    EXPECT_EQ(p.left, k.left);
    EXPECT_EQ(p.top, k.top);
    EXPECT_EQ(p.width, k.width);
    EXPECT_EQ(p.height, k.height);
  }
  for (const place_case& i : cases)
    for (const place_case& j : cases)
      if (i.view < j.view) {
        // Two rectangles are apart when one ends at or before the other's start on either axis.
        // The terrain view ends at 136 + 256 = 392, above the brain view's top at 428.
        const bool apart = i.left + i.width <= j.left || j.left + j.width <= i.left ||
                           i.top + i.height <= j.top || j.top + j.height <= i.top;
        EXPECT_TRUE(apart) << i.view << " " << j.view;
      }
  view_placement untouched = {nullptr, image_kind::indexed, 1, 2, 3, 4};
  // Views run from 0 to 3; a number past them returns -1 and leaves the caller's placement as it
  // was.
  EXPECT_EQ(view_geometry(views, 4, untouched), -1);
  EXPECT_EQ(untouched.left, 1);
}

}  // namespace
