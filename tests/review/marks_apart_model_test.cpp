// The beings' marks kept apart from the Map, held to a slow model of the Map the Terrain reads:
// the topography copied, then every being in slot order as plain pixel writes (a 3 x 3 body, a
// ring round the selected being, two speech dots ahead of an awake speaker). For every cell the
// marks over the topography must give the Map's value before the stipple; a Terrain picture set
// up on the marks must draw what terrain_draw draws from that Map, on either kernel, inked at
// once or by another thread while it draws; and the threaded frame must give the bytes, the
// Brain view and the error list of the caller alone. Real islands run for many cycles, and
// hand-made layouts on them: marks over the wrap edges, beings on top of each other, a speech
// dot on another being's body, ground of 253..255 under and beside marks, a sleeping speaker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/brain_workers.h"
#include "beings/refresh_flags.h"
#include "beings/sight.h"
#include "core/error_report.h"
#include "core/random.h"
#include "display/map_marks.h"
#include "display/map_view.h"
#include "display/terrain_view.h"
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

// The speech dots as the model draws them: for octant m of the heading (0 east, clockwise),
// the dots whose pair of octants holds m, d cells along the heading's axis and 2 aside.
struct model_dot {
  std::int32_t along_x, along_y, side_x, side_y;
  std::uint32_t octants[2];
};
constexpr model_dot model_dots[8] = {
    {1, 0, 0, -2, {7, 0}}, {1, 0, 0, 2, {0, 1}},  {0, 1, 2, 0, {1, 2}},   {0, 1, -2, 0, {2, 3}},
    {-1, 0, 0, 2, {3, 4}}, {-1, 0, 0, -2, {4, 5}}, {0, -1, -2, 0, {5, 6}}, {0, -1, 2, 0, {6, 7}},
};

void plain_put(bytes& map, std::int32_t x, std::int32_t y, std::uint8_t ink) {
  map[static_cast<std::uint32_t>(x & 255) + 256 * static_cast<std::uint32_t>(y & 255)] = ink;
}

// Being i on the plain Map, pixel by pixel.
void plain_being(const world& w, std::uint32_t i, std::uint32_t frame_time, std::uint8_t ink,
                 bytes& map) {
  const being& b = w.beings[i];
  const std::int32_t bx = b.location_x / 64;
  const std::int32_t by = b.location_y / 64;
  for (std::int32_t y = by - 1; y <= by + 1; ++y)
    for (std::int32_t x = bx - 1; x <= bx + 1; ++x) plain_put(map, x, y, ink);
  const bool selected = static_cast<std::int32_t>(i) == w.selected_being;
  if (selected) {
    for (std::int32_t k = -1; k <= 1; ++k) {
      plain_put(map, bx + k, by - 2, ink);
      plain_put(map, bx + k, by + 2, ink);
      plain_put(map, bx - 2, by + k, ink);
      plain_put(map, bx + 2, by + k, ink);
    }
  }
  if (being_awake(w, i) == 0 || b.speak == 0) return;
  const std::int32_t d =
      3 + static_cast<std::int32_t>((frame_time / 16) % 4) + (selected ? 1 : 0);
  const std::uint32_t octant = ((b.facing / 4u + 4u) % 64u) / 8u;
  for (const model_dot& m : model_dots) {
    if (m.octants[0] != octant && m.octants[1] != octant) continue;
    plain_put(map, bx + m.along_x * d + m.side_x, by + m.along_y * d + m.side_y, ink_speech);
  }
}

const std::uint8_t* heights_of(const world& w) { return landscape_topography(*w.land); }

bytes plain_map(const world& w, std::uint32_t frame_time, const bytes& inks) {
  bytes map(heights_of(w), heights_of(w) + map_cells);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) plain_being(w, i, frame_time, inks[i], map);
  return map;
}

// Whether the selected being sees each being: the ink the Map gives it.
bytes sight_inks(const world& w) {
  bytes inks(w.number_beings);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    inks[i] = static_cast<std::uint8_t>(
        ink_being_unseen + line_of_sight(w, static_cast<std::uint32_t>(w.selected_being),
                                         b.location_x, b.location_y));
  }
  return inks;
}

// Where every being's marks lie, then each being's `inks` (or, for codes, whatever stands for it).
void marks_build(map_marks& marks, const world& w, std::uint32_t frame_time, const bytes& inks) {
  map_marks_clear(marks);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) map_place_being(w, i, frame_time, marks);
  map_marks_index(marks);
  for (std::uint32_t i = 0; i < w.number_beings; ++i)
    map_mark_being(w, i, frame_time, inks[i], marks);
}

// Being i's code is i + 1, as the threaded frame marks them; the table that turns codes into
// `inks`, the speech dots keeping theirs.
bytes codes_of(const world& w) {
  bytes codes(w.number_beings);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) codes[i] = static_cast<std::uint8_t>(i + 1);
  return codes;
}
bytes code_inks(const world& w, const bytes& inks) {
  bytes table(256, 0);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) table[i + 1] = inks[i];
  table[ink_speech] = ink_speech;
  return table;
}

// The first cell where the marks over the topography differ from `map`, or -1.
std::int32_t marks_first_difference(const map_marks& marks, const std::uint8_t* heights,
                                    const bytes& map) {
  for (std::int32_t o = 0; o < static_cast<std::int32_t>(map_cells); ++o) {
    const std::uint8_t mark = map_mark_at(marks, o & 255, o >> 8);
    if ((mark != 0 ? mark : heights[o]) != map[static_cast<std::uint32_t>(o)]) return o;
  }
  return -1;
}

// The first square whose bit disagrees with whether a being mark lies in it, or -1.
std::int32_t squares_first_difference(const map_marks& marks) {
  for (std::uint32_t sy = 0; sy < 64; ++sy)
    for (std::uint32_t sx = 0; sx < 64; ++sx) {
      bool any = false;
      for (std::uint32_t c = 0; c < 16; ++c)
        any = any || map_mark_at(marks, static_cast<std::int32_t>(4 * sx + c % 4),
                                 static_cast<std::int32_t>(4 * sy + c / 4)) != 0;
      if (any != map_square_marked(marks, sx, sy)) return static_cast<std::int32_t>(sx + 64 * sy);
    }
  return -1;
}


constexpr terrain_kernel kernels[] = {terrain_kernel::portable, terrain_kernel::avx2};
constexpr std::uint32_t frame_threads[] = {2, 3, 8};

// A viewer of the Terrain: a cell and a heading.
struct viewer {
  std::int32_t x, y;
  std::uint8_t facing;
};

// What the weather is while a frame is drawn.
enum class weather_state { calm, storm, missing };

class marks_apart_model : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::uint32_t threads : frame_threads) {
      brain_workers* p = brain_workers_start(threads);
      ASSERT_NE(p, nullptr);
      pools.push_back(p);
    }
    marks = std::make_unique<map_marks>();
    provisional = std::make_unique<map_marks>();
  }
  void TearDown() override {
    for (simulation* s : opened) {
      world_release(*s);
      delete s;
    }
    for (brain_workers* p : pools) brain_workers_stop(p);
  }

  simulation& island(std::uint32_t seed, std::uint32_t beings) {
    auto* sim = new simulation;
    opened.push_back(sim);
    EXPECT_NE(world_open(*sim, open_mode::start, seed), nullptr);
    random_seed fill = {{static_cast<std::uint16_t>(seed * 3 + 1),
                         static_cast<std::uint16_t>(beings)}};
    first_generation_fill(sim->w, fill, beings);
    return *sim;
  }

  // The marks against the plain Map for one state, with the inks of sight and two tables of
  // inks that differ from slot to slot; the marks first held as codes of the beings and then
  // turned into inks, as the threaded frame does, must end as if inked at once.
  void check_marks(const world& w, std::uint32_t frame_time, const std::string& where) {
    const bytes seen = sight_inks(w);
    bytes alternate(w.number_beings), stripes(w.number_beings);
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      alternate[i] = static_cast<std::uint8_t>(i % 2 == 0 ? ink_being_seen : ink_being_unseen);
      stripes[i] = static_cast<std::uint8_t>(253 + (i * 7 + frame_time) % 3);
    }
    const struct {
      const char* what;
      const bytes* inks;
    } tables[] = {{"inks of sight", &seen}, {"alternate inks", &alternate}, {"striped inks", &stripes}};
    for (const auto& t : tables) {
      const bytes map = plain_map(w, frame_time, *t.inks);
      marks_build(*marks, w, frame_time, *t.inks);
      const std::int32_t at = marks_first_difference(*marks, heights_of(w), map);
      ASSERT_EQ(at, -1) << where << ", " << t.what << ", frame_time " << frame_time << ": cell ("
                        << (at & 255) << ", " << (at >> 8) << ") marks give "
                        << int{map_mark_at(*marks, at & 255, at >> 8)} << " over height "
                        << int{heights_of(w)[at < 0 ? 0 : at]} << ", the Map "
                        << int{map[static_cast<std::uint32_t>(at < 0 ? 0 : at)]};
      ASSERT_EQ(squares_first_difference(*marks), -1) << where << ", " << t.what;
      marks_build(*provisional, w, frame_time, codes_of(w));
      map_marks_translate(*provisional, code_inks(w, *t.inks).data());
      ASSERT_EQ(provisional->patches, marks->patches) << where << ", " << t.what;
      ASSERT_EQ(std::memcmp(provisional->squares, marks->squares, sizeof marks->squares), 0)
          << where << ", " << t.what;
      ASSERT_EQ(marks_first_difference(*provisional, heights_of(w), map), -1)
          << where << ", " << t.what << ", codes turned into inks";
    }
  }

  // The plain Map against the engine's own Map of the caller alone.
  void check_engine_map(const world& w, std::uint32_t frame_time, const std::string& where) {
    bytes area(view_area_bytes, 7);
    const view_buffers views = {area.data() + meters_buffer_offset,
                                area.data() + brain_buffer_offset,
                                area.data() + terrain_buffer_offset, area.data() + map_buffer_offset};
    brain_view_state view = {1, 0, 0};
    views_compose(w, views, view, compose_clock{frame_time, 0}, refresh_map, 0, nullptr);
    const bytes map = plain_map(w, frame_time, sight_inks(w));
    const std::int32_t at = first_difference(views.map, map.data(), map_cells);
    ASSERT_EQ(at, -1) << where << ", frame_time " << frame_time << ": the engine's Map has "
                      << int{views.map[at < 0 ? 0 : at]} << " at (" << (at & 255) << ", "
                      << (at >> 8) << "), the model " << int{map[at < 0 ? 0 : at]};
  }

  // Terrain pictures on the marks against terrain_draw on the plain Map, on each kernel the
  // processor runs, for the selected being's view and `more`: inked from the start, and
  // first marked with codes and inked by this thread while another draws.
  void check_terrain(const world& w, std::uint32_t frame_time, const std::vector<viewer>& more,
                     const std::string& where) {
    const bytes inks = sight_inks(w);
    const bytes map = plain_map(w, frame_time, inks);
    std::vector<viewer> viewers = more;
    const being& s = w.beings[w.selected_being];
    viewers.push_back({s.location_x / 64, s.location_y / 64, s.facing});
    bytes plain(map_cells), apart(map_cells);
    for (terrain_kernel kind : kernels) {
      if (!terrain_kernel_runs(kind)) continue;
      for (const viewer& v : viewers) {
        const std::string at_view = where + ", kernel " + std::to_string(int(kind)) +
                                    ", viewer (" + std::to_string(v.x) + ", " +
                                    std::to_string(v.y) + ") facing " + std::to_string(v.facing) +
                                    ", frame_time " + std::to_string(frame_time);
        terrain_draw_with(kind, plain.data(), heights_of(w), map.data(), v.facing, v.x, v.y);
        marks_build(*marks, w, frame_time, inks);
        terrain_picture picture;
        terrain_picture_begin_marks(picture, kind, heights_of(w), {marks.get(), nullptr}, v.facing,
                                    v.x, v.y);
        std::memset(apart.data(), 1, apart.size());
        terrain_picture_draw(picture, apart.data(), 0, terrain_groups);
        std::int32_t at = first_difference(apart.data(), plain.data(), map_cells);
        ASSERT_EQ(at, -1) << at_view << ": pixel " << at << " from the marks "
                          << int{apart[at < 0 ? 0 : at]} << ", from the Map "
                          << int{plain[at < 0 ? 0 : at]};

        marks_build(*marks, w, frame_time, codes_of(w));
        std::atomic<bool> inked{false};
        terrain_picture_begin_marks(picture, kind, heights_of(w), {marks.get(), &inked}, v.facing,
                                    v.x, v.y);
        std::memset(apart.data(), 1, apart.size());
        std::thread drawer(
            [&] { terrain_picture_draw(picture, apart.data(), 0, terrain_groups); });
        map_marks_translate(*marks, code_inks(w, inks).data());
        inked.store(true, std::memory_order_release);
        drawer.join();
        at = first_difference(apart.data(), plain.data(), map_cells);
        ASSERT_EQ(at, -1) << at_view << ", inked while drawn: pixel " << at << " from the marks "
                          << int{apart[at < 0 ? 0 : at]} << ", from the Map "
                          << int{plain[at < 0 ? 0 : at]};
      }
    }
  }

  // Whole frames on 2, 3 and 8 threads against the caller alone, from the same bytes, every
  // set of refresh bits, the stipple shown or not, with calm air, a storm over everything and
  // the weather missing; the Brain view plain, with the about text up, or with errors already.
  void check_frames(simulation& sim, std::uint32_t frame_time, const std::string& where) {
    world& w = sim.w;
    std::uint8_t* block = sim.engine.block;
    const view_buffers views = world_view_buffers(sim);
    const error_list kept_errors = w.report.errors;
    weather_grid* const weather = w.weather;
    const std::vector<std::int32_t> kept_weather(weather->values, weather->values + 32768);
    for (weather_state state : {weather_state::calm, weather_state::storm, weather_state::missing}) {
      w.weather = state == weather_state::missing ? nullptr : weather;
      if (state == weather_state::storm)
        for (std::uint32_t k = 0; k < 32768; ++k)
          weather->values[k] = k % 3 == 0 ? 40000 : 200000 + static_cast<std::int32_t>(k);
      for (std::uint32_t window = 0; window < 3; ++window) {
        w.report.errors = kept_errors;
        brain_view_state start_view = {0, static_cast<std::int32_t>(frame_time * 5 % 256),
                                       static_cast<std::int32_t>(frame_time * 3 % 256)};
        if (window == 1) about_toggle(start_view, views.brain, "Windows", "Pallomer Interface");
        if (window == 2) report_error(w.report, "Land Unset");
        const error_list errors = w.report.errors;
        const bytes start(block, block + view_area_bytes);
        for (std::uint8_t shown = 0; shown < 2; ++shown)
          for (std::uint8_t flags = 0; flags < 16; ++flags) {
            const compose_clock clock = {frame_time + flags, static_cast<std::int32_t>(flags * 9)};
            std::memcpy(block, start.data(), view_area_bytes);
            w.report.errors = errors;
            brain_view_state alone_view = start_view;
            views_compose(w, views, alone_view, clock, flags, shown, nullptr);
            const bytes alone(block, block + view_area_bytes);
            const error_list alone_errors = w.report.errors;
            for (std::size_t t = 0; t < pools.size(); ++t) {
              std::memcpy(block, start.data(), view_area_bytes);
              w.report.errors = errors;
              brain_view_state pooled_view = start_view;
              views_compose(w, views, pooled_view, clock, flags, shown, pools[t]);
              const std::string what = where + ", weather " + std::to_string(int(state)) +
                                       ", window " + std::to_string(window) + ", " +
                                       std::to_string(frame_threads[t]) + " threads, flags " +
                                       std::to_string(flags) + " shown " + std::to_string(shown);
              const std::int32_t at = first_difference(block, alone.data(), view_area_bytes);
              ASSERT_EQ(at, -1) << what << ": first difference in the " << view_name(at)
                                << " at byte " << at << ", threads " << int{block[at < 0 ? 0 : at]}
                                << " alone " << int{alone[at < 0 ? 0 : at]};
              ASSERT_EQ(pooled_view.spin, alone_view.spin) << what;
              ASSERT_EQ(pooled_view.about_shown, alone_view.about_shown) << what;
              ASSERT_EQ(std::memcmp(&w.report.errors, &alone_errors, sizeof alone_errors), 0)
                  << what << ": the error lists differ";
            }
          }
        std::memcpy(block, start.data(), view_area_bytes);
      }
      std::memcpy(weather->values, kept_weather.data(), kept_weather.size() * sizeof(std::int32_t));
    }
    w.weather = weather;
    w.report.errors = kept_errors;
  }

  std::vector<brain_workers*> pools;
  std::vector<simulation*> opened;
  std::unique_ptr<map_marks> marks;
  std::unique_ptr<map_marks> provisional;
};

struct island_case {
  std::uint32_t seed;
  std::uint32_t beings;  // filled before the first cycle
  std::uint32_t cycles;  // between checkpoints
  std::uint32_t checkpoints;
};

constexpr island_case islands[] = {
    {11, 60, 60, 3}, {2026, 90, 40, 3}, {4242, 30, 120, 2}, {65535, 75, 80, 2}};

TEST_F(marks_apart_model, MarksOfRealIslandsAreTheMapBeforeTheStipple) {
  std::uint32_t speakers_seen = 0;
  for (const island_case& ic : islands) {
    simulation& sim = island(ic.seed, ic.beings);
    ASSERT_FALSE(HasFailure());
    for (std::uint32_t point = 0; point < ic.checkpoints; ++point) {
      for (std::uint32_t k = 0; k < ic.cycles; ++k) world_step(sim);
      world& w = sim.w;
      ASSERT_GE(w.number_beings, 10u) << "seed " << ic.seed << ": the island died out";
      // The island as it stands, then with every third being speaking by day (speakers are
      // seldom this early in a run), the world going on from the state before.
      const std::vector<being> kept(w.beings, w.beings + w.number_beings);
      const std::uint16_t kept_time = w.land->time;
      for (std::uint32_t pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
          w.land->time = 700;
          for (std::uint32_t i = 0; i < w.number_beings; i += 3)
            w.beings[i].speak = static_cast<std::uint16_t>(1 + i);
        }
        for (std::uint32_t i = 0; i < w.number_beings; ++i)
          speakers_seen += being_awake(w, i) != 0 && w.beings[i].speak != 0 ? 1 : 0;
        const std::int32_t own = w.selected_being;
        const std::int32_t live = static_cast<std::int32_t>(w.number_beings);
        for (std::int32_t selected : {own, 0, live / 2, live - 1}) {
          w.selected_being = selected;
          const std::string where = "seed " + std::to_string(ic.seed) + ", checkpoint " +
                                    std::to_string(point) + ", pass " + std::to_string(pass) +
                                    ", selected " + std::to_string(selected);
          for (std::uint32_t frame_time = 0; frame_time < 64; ++frame_time) {
            check_marks(w, frame_time, where);
            if (HasFatalFailure()) return;
          }
          check_engine_map(w, 37 + point, where);
          if (HasFatalFailure()) return;
          check_terrain(w, 16 * point + 5, {{3, 250, 200}, {128, 128, 64}}, where);
          if (HasFatalFailure()) return;
        }
        w.selected_being = own;
        check_frames(sim, 17 * point + ic.seed % 64,
                     "seed " + std::to_string(ic.seed) + ", checkpoint " + std::to_string(point) +
                         ", pass " + std::to_string(pass));
        if (HasFatalFailure()) return;
      }
      std::memcpy(w.beings, kept.data(), kept.size() * sizeof(being));
      w.land->time = kept_time;
    }
  }
  // The islands must have put speech dots on the Map, or the speech cases went untested.
  EXPECT_GT(speakers_seen, 0u);
}

// A hand-made layout over a real island: the first beings placed, the rest not drawn, heights
// changed here and there. Cells are map cells; a being's location lies within its cell.
struct placed {
  std::uint32_t x, y;
  std::uint8_t facing;
  std::uint16_t speak;
  std::uint8_t moving;  // speed, so that a being awake by night keeps awake
};
struct tall_cell {
  std::uint32_t x, y;
  std::uint8_t height;
};
struct layout_case {
  const char* what;
  std::vector<placed> beings;
  std::vector<tall_cell> heights;
  std::int32_t selected;
  std::uint16_t time;  // of day: 700 daylight, 0 midnight
  std::vector<viewer> viewers;
};

std::vector<tall_cell> ground_around(std::uint32_t x, std::uint32_t y, std::uint32_t radius) {
  std::vector<tall_cell> cells;
  for (std::uint32_t dy = 0; dy <= 2 * radius; ++dy)
    for (std::uint32_t dx = 0; dx <= 2 * radius; ++dx)
      cells.push_back({(x + dx - radius) & 255, (y + dy - radius) & 255,
                       static_cast<std::uint8_t>(253 + (dx + 2 * dy) % 3)});
  return cells;
}

std::vector<tall_cell> flat_ground(std::uint32_t x, std::uint32_t y, std::uint32_t radius,
                                   std::uint8_t height) {
  std::vector<tall_cell> cells;
  for (std::uint32_t dy = 0; dy <= 2 * radius; ++dy)
    for (std::uint32_t dx = 0; dx <= 2 * radius; ++dx)
      cells.push_back({(x + dx - radius) & 255, (y + dy - radius) & 255, height});
  return cells;
}

// Lays `c` over the island; the caller keeps what it changes.
void layout_apply(world& w, const layout_case& c) {
  for (std::uint32_t i = 0; i < c.beings.size(); ++i) {
    being& b = w.beings[i];
    const placed& p = c.beings[i];
    b.location_x = static_cast<std::uint16_t>(p.x * 64 + (i * 13) % 64);
    b.location_y = static_cast<std::uint16_t>(p.y * 64 + (i * 29) % 64);
    b.facing = p.facing;
    b.speak = p.speak;
    b.speed = p.moving;
    b.energy = being_birth_energy;
  }
  w.number_beings = static_cast<std::uint32_t>(c.beings.size());
  w.selected_being = c.selected;
  w.land->time = c.time;
  std::uint8_t* heights = landscape_topography(*w.land);
  for (const tall_cell& t : c.heights) heights[t.x + 256 * t.y] = t.height;
}

std::vector<layout_case> layouts() {
  std::vector<layout_case> cases;
  cases.push_back({"speakers on the four corners and the edges",
                   {{0, 0, 0, 1, 0},
                    {255, 255, 128, 2, 0},
                    {0, 255, 64, 3, 0},
                    {255, 0, 192, 4, 0},
                    {128, 0, 200, 5, 0},
                    {0, 128, 100, 6, 0},
                    {255, 77, 0, 7, 0},
                    {33, 255, 60, 8, 0}},
                   {},
                   0,
                   700,
                   {{250, 250, 32}, {5, 5, 160}, {128, 3, 192}}});
  cases.push_back({"the selected being on the far corner, its ring over both seams",
                   {{10, 10, 0, 0, 0}, {255, 255, 30, 9, 0}, {1, 254, 90, 1, 0}, {254, 1, 150, 0, 0}},
                   {},
                   1,
                   700,
                   {{240, 240, 32}, {16, 16, 160}}});
  cases.push_back({"beings on top of each other, the later slot over the earlier",
                   {{100, 100, 0, 0, 0},
                    {101, 100, 0, 0, 0},
                    {100, 101, 64, 0, 0},
                    {102, 102, 0, 3, 0},
                    {100, 100, 128, 0, 0},
                    {40, 100, 0, 0, 0},
                    {160, 100, 0, 0, 0},
                    {101, 101, 0, 0, 0}},
                   {{70, 90, 250}, {70, 100, 250}, {70, 110, 250}, {130, 100, 245}},
                   5,
                   700,
                   {{100, 110, 192}, {60, 100, 0}}});
  // Facing east, a speaker's dots lie d = 3..7 cells east and 2 north and south of it: bodies
  // on every such place, some slots before the speaker and some after.
  cases.push_back({"speech dots on other beings' bodies",
                   {{63, 62, 0, 0, 0},
                    {66, 62, 0, 0, 0},
                    {60, 60, 0, 5, 0},
                    {67, 58, 0, 0, 0},
                    {64, 58, 0, 0, 0},
                    {65, 62, 0, 0, 0},
                    {160, 60, 0, 9, 0},
                    {164, 62, 0, 0, 0},
                    {165, 58, 0, 0, 0}},
                   {},
                   6,
                   700,
                   {{50, 60, 0}, {60, 75, 192}}});
  {
    layout_case c = {"ground of 253..255 under and beside marks",
                     {{50, 50, 0, 2, 0}, {53, 50, 64, 0, 0}, {200, 31, 128, 4, 0}, {4, 4, 0, 0, 0}},
                     ground_around(50, 50, 3),
                     0,
                     700,
                     {{50, 60, 192}, {200, 40, 192}, {10, 10, 160}}};
    for (const tall_cell& t : ground_around(200, 32, 2)) c.heights.push_back(t);
    for (const tall_cell& t : ground_around(254, 254, 2)) c.heights.push_back(t);
    c.heights.push_back({55, 50, 253});
    c.heights.push_back({47, 44, 255});
    cases.push_back(c);
  }
  {
    // On dry land, where the still one sleeps by night.
    layout_case c = {"a sleeping speaker leaves no dots, a moving one does",
                     {{80, 80, 0, 3, 0}, {90, 80, 0, 4, 30}, {84, 82, 0, 0, 0}},
                     flat_ground(85, 80, 9, 200),
                     0,
                     0,
                     {{80, 95, 192}}};
    cases.push_back(c);
  }
  return cases;
}

TEST_F(marks_apart_model, HandMadeLayoutsGiveTheMapTheTerrainAndTheFrameOfTheCallerAlone) {
  simulation& sim = island(99, 30);
  ASSERT_FALSE(HasFailure());
  for (std::uint32_t k = 0; k < 20; ++k) world_step(sim);
  world& w = sim.w;
  std::uint8_t* heights = landscape_topography(*w.land);
  const bytes kept_heights(heights, heights + map_cells);
  const std::uint32_t kept_count = w.number_beings;
  const std::vector<being> kept_beings(w.beings, w.beings + kept_count);
  const std::int32_t kept_selected = w.selected_being;
  const std::uint16_t kept_time = w.land->time;
  bool inks_differ = false;
  for (const layout_case& c : layouts()) {
    ASSERT_LE(c.beings.size(), kept_count) << c.what;
    layout_apply(w, c);
    const bytes inks = sight_inks(w);
    for (std::uint8_t ink : inks) inks_differ = inks_differ || ink != inks[0];
    for (std::uint32_t frame_time = 0; frame_time < 64; ++frame_time) {
      check_marks(w, frame_time, c.what);
      if (HasFatalFailure()) return;
    }
    for (std::uint32_t frame_time : {0u, 16u, 33u, 63u}) {
      check_engine_map(w, frame_time, c.what);
      if (HasFatalFailure()) return;
      check_terrain(w, frame_time, c.viewers, c.what);
      if (HasFatalFailure()) return;
    }
    for (std::uint32_t frame_time : {0u, 48u}) {
      check_frames(sim, frame_time, c.what);
      if (HasFatalFailure()) return;
    }
    std::memcpy(heights, kept_heights.data(), map_cells);
    std::memcpy(w.beings, kept_beings.data(), kept_count * sizeof(being));
    w.number_beings = kept_count;
    w.selected_being = kept_selected;
    w.land->time = kept_time;
  }
  // Some layout must have beings the selected one sees and others it does not.
  EXPECT_TRUE(inks_differ);
}

// The speech cases must draw their dots where the layouts mean them to: a check of the
// fixtures themselves, which would otherwise test nothing.
TEST_F(marks_apart_model, LayoutsPutDotsOnBodiesAndMarksOverTheSeams) {
  simulation& sim = island(99, 30);
  ASSERT_FALSE(HasFailure());
  world& w = sim.w;
  std::uint8_t* heights = landscape_topography(*w.land);
  const bytes kept_heights(heights, heights + map_cells);
  const std::uint32_t kept_count = w.number_beings;
  const std::vector<being> kept_beings(w.beings, w.beings + kept_count);
  const std::uint16_t kept_time = w.land->time;
  for (const layout_case& c : layouts()) {
    layout_apply(w, c);
    const bytes inks(w.number_beings, ink_being_unseen);
    std::uint32_t dots = 0, dots_on_bodies = 0, seam_marks = 0;
    for (std::uint32_t frame_time = 0; frame_time < 64; frame_time += 16) {
      const bytes map = plain_map(w, frame_time, inks);
      bytes bodies(map_cells, 0);
      for (std::uint32_t i = 0; i < w.number_beings; ++i) {
        const std::int32_t bx = w.beings[i].location_x / 64, by = w.beings[i].location_y / 64;
        for (std::int32_t y = by - 1; y <= by + 1; ++y)
          for (std::int32_t x = bx - 1; x <= bx + 1; ++x) plain_put(bodies, x, y, 1);
      }
      for (std::uint32_t o = 0; o < map_cells; ++o) {
        const bool dot = map[o] == ink_speech && heights_of(w)[o] != ink_speech;
        dots += dot ? 1 : 0;
        dots_on_bodies += dot && bodies[o] != 0 ? 1 : 0;
        const std::uint32_t x = o & 255, y = o >> 8;
        seam_marks += map[o] >= 253 && (x == 0 || x == 255 || y == 0 || y == 255) ? 1 : 0;
      }
    }
    const std::string what = c.what;
    if (what == "speech dots on other beings' bodies") {
      EXPECT_GT(dots_on_bodies, 0u) << what;
    }
    if (what == "speakers on the four corners and the edges") {
      EXPECT_GT(dots, 0u) << what;
      EXPECT_GT(seam_marks, 0u) << what;
    }
    // By night the still speaker sleeps and draws no dot; the moving one draws its two.
    if (what == "a sleeping speaker leaves no dots, a moving one does") {
      EXPECT_EQ(being_awake(w, 0), 0) << what;
      EXPECT_NE(being_awake(w, 1), 0) << what;
      EXPECT_EQ(dots, 2u * 4u) << what;
    }
    std::memcpy(heights, kept_heights.data(), map_cells);
    std::memcpy(w.beings, kept_beings.data(), kept_count * sizeof(being));
  }
  std::memcpy(w.beings, kept_beings.data(), kept_count * sizeof(being));
  w.number_beings = kept_count;
  w.land->time = kept_time;
}

}  // namespace
