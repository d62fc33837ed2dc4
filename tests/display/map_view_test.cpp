#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "display/map_view.h"
#include "display_fixture.h"

namespace {

using pixel_set = std::set<std::pair<int, int>>;

// The map buffer starts all 0; the pixels that hold `index` afterwards.
pixel_set pixels_of(const std::vector<std::uint8_t>& map, std::uint8_t index) {
  pixel_set found;
  for (int i = 0; i < 65536; ++i)
    if (map[i] == index) found.insert({i % 256, i / 256});
  return found;
}

pixel_set square(int cx, int cy) {
  pixel_set s;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) s.insert({(cx + dx) & 255, (cy + dy) & 255});
  return s;
}

struct map_fixture : ::testing::Test {
  std::unique_ptr<hand_world> made = hand_world::make();
  std::vector<std::uint8_t> map = std::vector<std::uint8_t>(65536, 0);
  indexed_ink ink = {map.data(), 255};

  void draw(std::uint32_t index, std::uint32_t frame_time) {
    map_draw_being(made->w, index, frame_time, ink);
  }
};

TEST_F(map_fixture, BeingAtTheOriginWrapsToTheOppositeEdges) {
  made->being_add(0, 0).location_x = 0;
  made->beings[0].location_y = 0;
  draw(0, 0);
  EXPECT_EQ(
      pixels_of(map, 255),
      (pixel_set{
          {255, 255}, {0, 255}, {1, 255}, {255, 0}, {0, 0}, {1, 0}, {255, 1}, {0, 1}, {1, 1}}));
}

TEST_F(map_fixture, SpeakerFacingEastPulsesWithTheFrameTime) {
  made->fill(200);
  made->being_add(100, 100, 0).speak = 1;
  struct pulse_case {
    std::uint32_t frame_time;
    bool selected;
    int distance;
  };
  for (pulse_case c : {pulse_case{0, false, 3},
                       {48, false, 6},
                       {16, false, 4},
                       {64, false, 3},
                       {0, true, 4},
                       {48, true, 7}}) {
    std::fill(map.begin(), map.end(), 0);
    ink.index = 254;
    made->w.selected_being = c.selected ? 0 : -1;
    draw(0, c.frame_time);
    pixel_set body = square(100, 100);
    if (c.selected) {
      for (int k = -1; k <= 1; ++k) {
        body.insert({100 + k, 98});
        body.insert({100 + k, 102});
        body.insert({98, 100 + k});
        body.insert({102, 100 + k});
      }
    }
    EXPECT_EQ(pixels_of(map, 254), body) << c.frame_time << " " << c.selected;
    EXPECT_EQ(pixels_of(map, 253), (pixel_set{{100 + c.distance, 98}, {100 + c.distance, 102}}))
        << c.frame_time << " " << c.selected;
    EXPECT_EQ(ink.index, 253);  // the marker leaves its index set
  }
}

TEST_F(map_fixture, OctantsOfTheFacing) {
  made->fill(200);
  made->being_add(100, 100).speak = 1;
  struct octant_case {
    std::uint8_t facing;
    pixel_set marks;
  };
  // d = 3 at frame time 0.
  for (const octant_case& c : {octant_case{0, {{103, 98}, {103, 102}}},
                               {15, {{103, 98}, {103, 102}}},
                               {240, {{103, 98}, {103, 102}}},
                               {16, {{103, 102}, {102, 103}}},
                               {64, {{102, 103}, {98, 103}}},
                               {128, {{97, 102}, {97, 98}}},
                               {192, {{98, 97}, {102, 97}}},
                               {224, {{102, 97}, {103, 98}}}}) {
    std::fill(map.begin(), map.end(), 0);
    made->beings[0].facing = c.facing;
    ink.index = 255;
    draw(0, 0);
    EXPECT_EQ(pixels_of(map, 253), c.marks) << static_cast<int>(c.facing);
  }
}

TEST_F(map_fixture, SleepingOrSilentBeingsGetNoMarker) {
  made->fill(200);
  struct quiet_case {
    std::uint16_t time;
    std::uint16_t speak;
  };
  // Midnight on land, sated and still: asleep. Noon and silent: awake but no marker.
  for (quiet_case c : {quiet_case{0, 1}, {720, 0}}) {
    made->ground.land.time = c.time;
    made->w.number_beings = 0;
    made->being_add(50, 60).speak = c.speak;
    made->w.selected_being = 0;
    std::fill(map.begin(), map.end(), 0);
    ink.index = 254;
    draw(0, 0);
    EXPECT_EQ(pixels_of(map, 253).size(), 0u) << c.time;
    EXPECT_EQ(pixels_of(map, 254).size(), 21u) << c.time;  // square and ring
    EXPECT_EQ(ink.index, 254);
  }
}

TEST_F(map_fixture, LaterBeingsCoverEarlierMarks) {
  made->fill(200);
  made->being_add(100, 100).speak = 1;
  made->being_add(104, 100);
  ink.index = 255;
  draw(0, 0);
  ink.index = 254;
  draw(1, 0);
  EXPECT_EQ(map[103 + 256 * 98], 253);   // outside the second square
  EXPECT_EQ(map[103 + 256 * 101], 254);  // inside it
}

TEST(MapWeather, PressureThresholds) {
  auto made = hand_world::make();
  struct pressure_case {
    int x, y;
    std::int32_t pressure;
  };
  const pressure_case cases[] = {
      {0, 0, 32768}, {1, 0, 32769}, {2, 3, 98304}, {127, 127, 98305}, {5, 5, -200000}};
  for (pressure_case c : cases) made->weather.values[weather_pressure_index(c.x, c.y)] = c.pressure;
  std::vector<std::uint8_t> map(65536, 0);
  indexed_ink ink = {map.data(), ink_high_pressure};
  map_draw_weather(made->weather, pixel_pen_indexed(ink));
  EXPECT_EQ(pixels_of(map, 220), (pixel_set{{3, 1}, {5, 7}, {255, 255}, {254, 254}}));
  // Drawing again changes nothing more.
  std::vector<std::uint8_t> before = map;
  map_draw_weather(made->weather, pixel_pen_indexed(ink));
  EXPECT_EQ(map, before);
}

// Any other pen sees every stipple pixel through its own calls; the 8-bit ink's buffer gets the
// same pixels written straight. Fields of calm and high air in blocks, stripes and single
// cells, with pressures on both sides of each threshold.
TEST(MapWeather, InkAndPenDrawTheSameStipple) {
  auto made = hand_world::make();
  const std::int32_t levels[] = {-5, 32768, 32769, 98304, 98305, 200000};
  std::uint32_t state = 3;
  for (int field = 0; field < 4; ++field) {
    for (std::int32_t x = 0; x < 128; ++x) {
      for (std::int32_t y = 0; y < 128; ++y) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t pick = field == 0   ? (state >> 16) % 6
                                   : field == 1 ? ((x / 9 + y / 5) % 6)
                                   : field == 2 ? (y % 6)
                                                : ((x * y) % 7 == 0 ? 4 : 0);
        made->weather.values[weather_pressure_index(x, y)] = levels[pick];
      }
    }
    std::vector<std::uint8_t> direct(65536, 7);
    indexed_ink ink = {direct.data(), ink_high_pressure};
    map_draw_weather(made->weather, pixel_pen_indexed(ink));
    pen_record record;
    map_draw_weather(made->weather, record.pen());
    std::vector<std::uint8_t> through_pen(65536, 7);
    for (const pen_point& p : record.points) through_pen[p.x + 256 * p.y] = ink_high_pressure;
    EXPECT_EQ(direct, through_pen) << "field " << field;
    EXPECT_GT(std::count(direct.begin(), direct.end(), ink_high_pressure), 100) << field;
  }
}

// Bands of weather rows drawn one after another give the whole stipple, however the rows are
// cut (at groups of four or inside them, past either end); each band writes only its own map
// rows.
TEST(MapWeather, BandsJoinToTheWholeStipple) {
  auto made = hand_world::make();
  std::uint32_t state = 11;
  const std::int32_t levels[] = {0, 32769, 98305};
  for (std::int32_t x = 0; x < 128; ++x) {
    for (std::int32_t y = 0; y < 128; ++y) {
      state = state * 1103515245u + 12345u;
      made->weather.values[weather_pressure_index(x, y)] = levels[(state >> 16) % 3];
    }
  }
  std::vector<std::uint8_t> whole(65536, 7);
  map_draw_weather_indexed(made->weather, {whole.data(), ink_high_pressure});
  struct band_cut {
    std::vector<std::int32_t> starts;  // each band runs to the next start; the last to 128
    std::int32_t before;               // a band from here to the first start, past the top
  };
  const band_cut cuts[] = {
      {{0, 32, 64, 96}, 0},
      {{0, 1, 2, 3, 4, 5}, 0},
      {{0, 13, 14, 50, 127}, 0},
      {{3, 7, 126}, -40},
  };
  for (const band_cut& cut : cuts) {
    std::vector<std::uint8_t> joined(65536, 7);
    const indexed_ink ink = {joined.data(), ink_high_pressure};
    map_draw_weather_rows(made->weather, ink, cut.before, cut.starts[0] - cut.before);
    for (std::size_t i = 0; i < cut.starts.size(); ++i) {
      const std::int32_t end = i + 1 < cut.starts.size() ? cut.starts[i + 1] : 200;
      std::vector<std::uint8_t> alone(65536, 7);
      map_draw_weather_rows(made->weather, {alone.data(), ink_high_pressure}, cut.starts[i],
                            end - cut.starts[i]);
      for (int o = 0; o < 65536; ++o) {
        const int row = o / 256;
        const bool inside = row >= 2 * cut.starts[i] && row < 2 * end;
        if (!inside) {
          ASSERT_EQ(alone[o], 7) << "band from " << cut.starts[i] << " wrote row " << row;
        }
      }
      map_draw_weather_rows(made->weather, ink, cut.starts[i], end - cut.starts[i]);
    }
    EXPECT_EQ(joined, whole) << "cut from " << cut.starts[0];
  }
  // Nothing at all for bands wholly outside or of no rows.
  std::vector<std::uint8_t> none(65536, 7);
  for (const auto& [first, rows] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {128, 5}, {-10, 10}, {5, 0}, {5, -3}, {2147483600, 100}})
    map_draw_weather_rows(made->weather, {none.data(), ink_high_pressure}, first, rows);
  EXPECT_EQ(std::count(none.begin(), none.end(), 7), 65536);
}

// Every kernel the processor runs draws the pen's stipple into a map of unrelated bytes, for
// bands that cut groups of four, eight and sixteen rows anywhere, and keeps every other byte: over
// fields of one kind of air, stripes and checkers a cell wide, lone marked rows and columns at
// the edges, and pressures at and beside both thresholds and the ends of the range.
TEST(MapWeather, KernelsDrawThePensStippleInEveryBand) {
  auto made = hand_world::make();
  std::uint32_t state = 29;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  std::vector<std::uint8_t> background(65536);
  for (std::uint8_t& b : background) b = static_cast<std::uint8_t>(next());
  const std::int32_t levels[] = {INT32_MIN, -1, 0, 32768, 32769, 98304, 98305, INT32_MAX};
  struct field_case {
    const char* name;
    std::function<std::int32_t(std::int32_t x, std::int32_t y)> pressure;
  };
  const field_case fields[] = {
      {"all calm", [](std::int32_t, std::int32_t) { return 0; }},
      {"all at the thresholds",
       [](std::int32_t x, std::int32_t) { return x % 2 == 0 ? 32768 : 98304; }},
      {"all light", [](std::int32_t, std::int32_t) { return 32769; }},
      {"all strong", [](std::int32_t, std::int32_t) { return INT32_MAX; }},
      {"columns alternate", [](std::int32_t x, std::int32_t) { return x % 2 == 0 ? 98305 : 0; }},
      {"rows alternate", [](std::int32_t, std::int32_t y) { return y % 2 == 0 ? 0 : 98305; }},
      {"checkers of light and strong",
       [](std::int32_t x, std::int32_t y) { return (x + y) % 2 == 0 ? 32769 : 98305; }},
      {"only the last column",
       [](std::int32_t x, std::int32_t) { return x == 127 ? 98305 : 32768; }},
      {"only the first column and the last row",
       [](std::int32_t x, std::int32_t y) { return x == 0 || y == 127 ? 98305 : -1; }},
      {"every level at random", [&](std::int32_t, std::int32_t) { return levels[next() % 8]; }},
  };
  struct band_case {
    std::int32_t first;
    std::int32_t rows;
  };
  const band_case bands[] = {{0, 128}, {0, 16},  {112, 16}, {0, 1},  {1, 6},    {3, 10},
                             {5, 8},   {7, 2},   {8, 8},    {9, 16}, {15, 17},  {60, 3},
                             {120, 8}, {125, 3}, {127, 1},  {-5, 9}, {100, 100}};
  std::vector<weather_kernel> kinds = {weather_kernel::portable};
  if (weather_kernel_runs(weather_kernel::avx2)) kinds.push_back(weather_kernel::avx2);
  for (const field_case& field : fields) {
    for (std::int32_t x = 0; x < 128; ++x)
      for (std::int32_t y = 0; y < 128; ++y)
        made->weather.values[weather_pressure_index(x, y)] = field.pressure(x, y);
    pen_record record;
    map_draw_weather(made->weather, record.pen());
    for (const band_case& band : bands) {
      std::vector<std::uint8_t> expected = background;
      for (const pen_point& p : record.points) {
        if (p.y / 2 >= band.first && p.y / 2 < band.first + band.rows)
          expected[p.x + 256 * p.y] = ink_high_pressure;
      }
      for (weather_kernel kind : kinds) {
        std::vector<std::uint8_t> drawn = background;
        map_draw_weather_rows_with(kind, made->weather, {drawn.data(), ink_high_pressure},
                                   band.first, band.rows);
        EXPECT_EQ(drawn, expected) << field.name << ", rows " << band.first << " + " << band.rows
                                   << ", kernel " << static_cast<int>(kind);
      }
    }
  }
}

}  // namespace
