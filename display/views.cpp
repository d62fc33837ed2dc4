#include "display/views.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "beings/being.h"
#include "beings/brain.h"
#include "beings/brain_cells.h"
#include "beings/brain_workers.h"
#include "beings/sight.h"
#include "core/block_memory.h"
#include "core/world_format.h"
#include "display/brain_view.h"
#include "display/font.h"
#include "display/map_view.h"
#include "display/meters_view.h"
#include "display/terrain_view.h"
#include "land/landscape.h"
#include "land/weather.h"
#include "land/weather_grid.h"

namespace {

// The ink of being i's marks: whether the selected being sees it.
std::uint8_t being_ink(const world& w, std::uint32_t i) {
  const being& b = w.beings[i];
  const auto s = static_cast<std::uint32_t>(w.selected_being);
  return static_cast<std::uint8_t>(ink_being_unseen +
                                   line_of_sight(w, s, b.location_x, b.location_y));
}

// The Map's land and beings: the heights, then every being in slot order, in its ink (`inks`
// as being_ink gives them, or none to work them out here).
void map_beings_draw(const world& w, const view_buffers& views, std::uint32_t frame_time,
                     const std::uint8_t* inks) {
  bytes_copy(landscape_topography(*w.land), views.map, indexed_image_bytes);
  indexed_ink ink = {views.map, ink_being_seen};
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    ink.index = inks != nullptr ? inks[i] : being_ink(w, i);
    map_draw_being(w, i, frame_time, ink);
  }
}

void error_lines_draw(const error_list& errors, std::uint8_t* brain) {
  const pixel_pen pen = pixel_pen_mono(brain);
  // One line more than the count: the slot the next report fills, or the marker at the cap.
  for (std::int32_t j = 0; j <= errors.error_count; ++j)
    text_render(errors.slots[j], 8, 12 * (j + 1), pen);
}

// A name the caller gives, cut to the cells left on its line so it never runs off the view.
void name_render(const char* name, std::int32_t x, std::int32_t y, pixel_pen pen) {
  char line[33];
  const std::int32_t fits = (256 - x) / 8;
  std::int32_t n = 0;
  while (n < fits && static_cast<std::uint8_t>(name[n]) >= 32) {
    line[n] = name[n];
    ++n;
  }
  line[n] = 0;
  text_render(line, x, y, pen);
}

// The high-pressure stipple over the Map. It asks every weather cell for its pressure, so with
// the weather missing each of the 16384 askings reports "Weather Unset" and nothing is marked.
void weather_stipple_draw(const world& w, std::uint8_t* map) {
  if (w.weather != nullptr) {
    map_draw_weather_indexed(*w.weather, {map, ink_high_pressure});
    return;
  }
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x)
      weather_pressure_at(w.report, nullptr, x, y);
}

// Waits for a flag another thread of the frame sets: spinning, as the wait is short, but on a
// machine with more threads than cores letting the thread it waits for run.
void flag_wait(const std::atomic<bool>& flag) {
  for (std::uint32_t k = 1; !flag.load(std::memory_order_acquire); ++k) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (k % 64 == 0) std::this_thread::yield();
  }
}

// What the Brain window shows this frame, decided before any drawing starts.
enum class brain_drawing : std::uint8_t { none, errors, being };

// With threads to share the work, the selected brain's changed cells are read in this many
// parts: its bytes lie among its band's, so the reading costs more than the drawing.
constexpr std::uint32_t brain_row_parts = 8;
constexpr std::uint32_t brain_rows = brain_cell_count / 32;

// One frame's drawing. With threads to share it, one round of units that each write bytes of
// their own, on the workers and the caller:
//   - the caller first marks where the beings lie, apart from the Map, as codes of the beings,
//     and sets the Terrain up on those marks and the topography, then finds which weather cells
//     the stipple marks (the weather was stepped on this thread, so its grid is in this core's
//     caches) and draws the meters;
//   - the workers read the brain's changed cells in parts, and whichever finishes the last
//     part draws the brain's cloud; one works out the beings' inks (a line of sight each),
//     turns the marks' codes into them, and draws the Map's land and beings and then the
//     stipple the caller found; the others go on to the Terrain's groups of columns, which wait
//     only for the marks, and for their inks where they meet one;
//   - so the Terrain never reads the Map, and the stipple can cover the Map's marks while the
//     Terrain is drawn; with the weather missing the stipple, which then reports, comes after
//     the round, so that its reports follow the meters';
//   - a thread held up longer than a group or two takes loses its next units to threads that
//     are done;
//   - the brain's drawing is chosen before the round and again after it if the meters or the
//     stipple reported an error: the Brain view of the frame shows it, as when they come first.
// Alone, the caller draws the Map, the meters, the Terrain, the stipple and the brain in turn.
struct compose_work {
  const world* w;
  const view_buffers* views;
  brain_view_state* view;
  std::int32_t selected;
  std::int32_t rate;
  brain_drawing brain;
  std::uint32_t frame_time;
  bool meters;                  // the meters to draw
  bool map_beings;              // the Map's land and beings to draw
  bool terrain;                 // the Terrain to draw
  std::uint32_t part_units;     // 0, 1 or brain_row_parts
  std::uint32_t part_rows;      // the brain's rows a part reads
  std::uint32_t map_units;      // 0 or 1: the Map's land and beings and the stipple
  std::uint32_t terrain_units;  // 0 or terrain_groups
  bool stipple;                 // the weather stipple to draw
  std::atomic<std::uint32_t> parts_left;
  std::atomic<bool> marks_ready;    // the Terrain's picture is set up
  std::atomic<bool> marks_inked;    // and the marks have their inks
  std::atomic<bool> stipple_found;  // the cells of the stipple are known
  terrain_picture picture;
  weather_stipple stipple_cells;
  std::uint32_t rows[brain_rows];
  // The palette index of each code the marks hold: being i's ink is at i + 1, the speech dots
  // hold their ink; from 1 on, the beings' inks in slot order as the Map draws them.
  std::uint8_t mark_inks[256];
  map_marks marks;
};

// The meters, on an erased buffer, when they are to be drawn.
void meters_draw_erased(const compose_work& c) {
  if (!c.meters) return;
  bytes_erase(c.views->meters, meters_image_bytes);
  meters_draw(*c.w, c.views->meters);
}

// The caller's work beside the units: where the beings' marks lie and what the Terrain's
// columns share, which they wait for, then the meters. Where the marks lie comes first and
// costs little; which ink each takes needs a line of sight each, which the Map's unit works
// out, while the Terrain reads a mark's ink only where it meets one.
void marks_meters_draw(void* context) {
  compose_work& c = *static_cast<compose_work*>(context);
  const world& w = *c.w;
  if (c.terrain) {
    // Only the beings whose marks the Terrain may read: the others' lie apart from every cell
    // it reads, so leaving them out changes no mark it sees.
    const being& b = w.beings[c.selected];
    std::uint32_t near[being_slots_most];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      const being& other = w.beings[i];
      if (terrain_view_may_read(b.facing, b.location_x / 64, b.location_y / 64,
                                other.location_x / 64, other.location_y / 64, being_mark_reach))
        near[count++] = i;
    }
    map_marks_clear(c.marks);
    for (std::uint32_t n = 0; n < count; ++n) map_place_being(w, near[n], c.frame_time, c.marks);
    map_marks_index(c.marks);
    for (std::uint32_t n = 0; n < count; ++n)
      map_mark_being(w, near[n], c.frame_time, static_cast<std::uint8_t>(near[n] + 1), c.marks);
    terrain_picture_begin_marks(c.picture, terrain_kernel::avx2, landscape_topography(*w.land),
                                {&c.marks, &c.marks_inked}, b.facing, b.location_x / 64,
                                b.location_y / 64);
  }
  c.marks_ready.store(true, std::memory_order_release);
  // The stipple's cells are found where the weather grid is, and the Map's unit draws them.
  if (c.stipple && w.weather != nullptr) {
    map_weather_stipple_find(*w.weather, c.stipple_cells);
    c.stipple_found.store(true, std::memory_order_release);
  }
  meters_draw_erased(c);
}

// The Map's unit: the beings' inks, which turn the marks' codes into palette indices; the
// Map's land and beings; then the stipple unless the weather is missing, when the stipple's
// reports must follow the meters' on the caller.
void map_stipple_draw(compose_work& c) {
  const world& w = *c.w;
  std::uint8_t* inks = c.mark_inks + 1;
  if (c.map_beings) {
    for (std::uint32_t i = 0; i < w.number_beings; ++i) inks[i] = being_ink(w, i);
  }
  if (c.terrain) {
    // The marks are the caller's, and done: the Terrain waits for this before reading one.
    flag_wait(c.marks_ready);
    c.mark_inks[ink_speech] = ink_speech;
    map_marks_translate(c.marks, c.mark_inks);
  }
  c.marks_inked.store(true, std::memory_order_release);
  if (c.map_beings) map_beings_draw(w, *c.views, c.frame_time, inks);
  if (c.stipple && w.weather != nullptr) {
    flag_wait(c.stipple_found);
    map_weather_stipple_draw(c.stipple_cells, {c.views->map, ink_high_pressure});
  }
}

// What the Brain window shows, from the errors reported so far: the error list while there is
// one (which takes down the about text), else the selected brain unless the about text is up;
// the view is erased for either, but for a brain when `erase_brain` is false (its drawer erases
// it, so that the view's bytes are written on one core only).
void brain_drawing_choose(compose_work& c, bool brain, bool erase_brain = true) {
  brain_view_state& view = *c.view;
  c.brain = brain_drawing::none;
  if (!brain) return;
  const std::int32_t errors = c.w->report.errors.error_count;
  if (errors != 0) view.about_shown = 0;
  if (errors != 0) {
    c.brain = brain_drawing::errors;
  } else if (c.selected != -1 && view.about_shown == 0) {
    c.brain = brain_drawing::being;
  }
  if (view.about_shown == 0 && (erase_brain || c.brain != brain_drawing::being))
    bytes_erase(c.views->brain, brain_image_bytes);
}

void compose_unit(void* context, std::uint32_t unit) {
  compose_work& c = *static_cast<compose_work*>(context);
  if (unit < c.part_units) {
    brain_changed_rows_part(brain_kernel_best(), *c.w, static_cast<std::uint32_t>(c.selected),
                            unit * c.part_rows, c.part_rows, c.rows);
    // The last part's thread sees every other part's rows.
    if (c.parts_left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      bytes_erase(c.views->brain, brain_image_bytes);
      brain_cloud_draw(c.rows, c.view->tilt, c.view->spin, c.rate, pixel_pen_mono(c.views->brain));
    }
  } else if (unit < c.part_units + c.map_units) {
    map_stipple_draw(c);
  } else {
    // The caller sets the picture up beside the parts, so a thread with no part waits a little.
    flag_wait(c.marks_ready);
    terrain_picture_draw(c.picture, c.views->terrain,
                         static_cast<std::int32_t>(unit - c.part_units - c.map_units), 1);
  }
}

// Gives each unit to one of `participants` threads so that the busiest has little to do, by
// rough costs. Units run_first .. units - 1 lie side by side in one buffer; they go in order, a
// stretch to each thread, the same every frame, so that a thread writes the same bytes frame
// after frame and neighbouring threads share as few cache lines as can be. The units before
// them go first to the thread `placed` names for them, if any (brain_owner_any for none), then,
// the dearest first, each to the thread with the least so far, from the last. The caller
// starts with `caller_load` of work of its own.
void owners_plan(std::uint8_t* owners, const std::uint32_t* costs, const std::uint8_t* placed,
                 std::uint32_t units, std::uint32_t run_first, std::uint32_t caller_load,
                 std::uint32_t participants) {
  std::uint32_t load[brain_threads_most] = {caller_load};
  bool given[brain_units_most] = {};
  std::uint32_t total = caller_load;
  for (std::uint32_t u = 0; u < units; ++u) total += costs[u];
  std::uint32_t left = run_first;
  for (std::uint32_t u = 0; u < run_first; ++u) {
    if (placed[u] >= participants) continue;
    load[placed[u]] += costs[u];
    owners[u] = placed[u];
    given[u] = true;
    --left;
  }
  for (std::uint32_t n = 0; n < left; ++n) {
    std::uint32_t dearest = run_first;
    for (std::uint32_t u = 0; u < run_first; ++u)
      if (!given[u] && (dearest == run_first || costs[u] > costs[dearest])) dearest = u;
    std::uint32_t least = participants - 1;
    for (std::uint32_t p = participants - 1; p-- > 0;)
      if (load[p] < load[least]) least = p;
    load[least] += costs[dearest];
    owners[dearest] = static_cast<std::uint8_t>(least);
    given[dearest] = true;
  }
  // What each thread still takes of the run to come to an even share: the run's unit whose
  // middle falls in a thread's stretch of that room is the thread's.
  const std::uint32_t share = (total + participants - 1) / participants;
  std::uint32_t p = 0;
  std::uint32_t room_end = share > load[0] ? share - load[0] : 0;
  std::uint32_t done = 0;
  for (std::uint32_t u = run_first; u < units; ++u) {
    const std::uint32_t middle = done + costs[u] / 2;
    while (p + 1 < participants && middle >= room_end) {
      ++p;
      room_end += share > load[p] ? share - load[p] : 0;
    }
    owners[u] = static_cast<std::uint8_t>(p);
    done += costs[u];
  }
}

}  // namespace

const about_line about_lines[about_line_count] = {
    {program_title_text, 8, 24},
    {world_format_text, 40, 36},
    {nullptr, 8, 60},   // the platform
    {nullptr, 40, 72},  // the interface
    {"Apes on an island, grown", 8, 96},
    {"from two seed words,", 40, 108},
    {"with weather and brains.", 40, 120},
    {"Made by the Veldmoor team", 8, 144},
    {"as plain records and free", 8, 156},
    {"functions, all integers.", 8, 168},
    {"Press in this window to see", 8, 192},
    {"the selected brain again.", 8, 204},
};

void views_compose(const world& w, const view_buffers& views, brain_view_state& view,
                   compose_clock clock, std::uint8_t flags, std::uint8_t weather_shown,
                   brain_workers* workers) {
  // A selection past the being table names no being at all.
  const std::int32_t s =
      (w.selected_being >= 0 && static_cast<std::uint32_t>(w.selected_being) < w.max_beings)
          ? w.selected_being
          : -1;
  const bool map_or_terrain = (flags & (refresh_map | refresh_terrain)) != 0;

  compose_work c;
  c.w = &w;
  c.views = &views;
  c.view = &view;
  c.selected = s;
  c.rate = clock.being_steps_last;
  c.frame_time = clock.frame_time;
  c.meters = s != -1 && (flags & refresh_meters) != 0;
  c.map_beings = map_or_terrain && s != -1;
  c.terrain = (flags & refresh_terrain) != 0 && s != -1;
  c.terrain_units = c.terrain ? static_cast<std::uint32_t>(terrain_groups) : 0;
  c.map_units = 0;
  c.marks_ready.store(false, std::memory_order_relaxed);
  c.marks_inked.store(false, std::memory_order_relaxed);
  c.stipple_found.store(false, std::memory_order_relaxed);
  c.stipple = weather_shown == 1 && map_or_terrain;
  const bool brain = (flags & refresh_brain) != 0;
  if ((flags & refresh_terrain) != 0 && s == -1) bytes_erase(views.terrain, indexed_image_bytes);

  if (brain_workers_threads(workers) > 1 && w.number_beings <= being_slots_most) {
    // The brain's parts start with the round, so its drawing is chosen before the meters are
    // drawn beside them, and chosen again below if they report an error.
    brain_drawing_choose(c, brain, false);
    // The brain's bytes, which the brain pass just stepped, are in the caches of the thread
    // that stepped them: read there in one part, else spread over the threads in parts (each
    // of them waits for those bytes to come, and the next pass waits to take them back).
    const std::uint8_t brain_owner =
        c.brain == brain_drawing::being
            ? brain_pass_owner(w, workers, static_cast<std::uint32_t>(s))
            : brain_owner_any;
    const bool brain_placed = brain_owner < brain_workers_threads(workers);
    c.part_units = c.brain != brain_drawing::being ? 0 : brain_placed ? 1 : brain_row_parts;
    c.part_rows = c.part_units != 0 ? brain_rows / c.part_units : 0;
    c.parts_left.store(c.part_units, std::memory_order_relaxed);
    c.map_units = c.map_beings || c.stipple ? 1 : 0;
    const std::uint32_t units = c.part_units + c.map_units + c.terrain_units;
    const std::uint32_t run_first = c.part_units + c.map_units;
    // Rough weights of the units against each other, a part's share of the cloud included
    // (which part draws it is not known in advance), the Map's unit with the inks and the
    // stipple, and of the caller's own work before them (the marks, the Terrain's set-up, the
    // stipple's cells and the meters). The brain's rows and cloud, read after a cycle from a
    // band the caches have mostly let go, take about as long as three groups.
    constexpr std::uint32_t part_cost = 40;
    constexpr std::uint32_t map_cost = 95;
    constexpr std::uint32_t group_cost = 95;
    constexpr std::uint32_t caller_cost = 95;
    std::uint32_t costs[brain_units_most];
    for (std::uint32_t u = 0; u < units; ++u) {
      if (u < c.part_units) {
        costs[u] = part_cost * (brain_row_parts / c.part_units);
      } else {
        costs[u] = u < run_first ? map_cost : group_cost;
      }
    }
    std::uint8_t placed[brain_units_most];
    for (std::uint32_t u = 0; u < run_first; ++u)
      placed[u] = u < c.part_units ? brain_owner : brain_owner_any;
    std::uint8_t owners[brain_units_most];
    owners_plan(owners, costs, placed, units, run_first, caller_cost,
                brain_workers_threads(workers));
    brain_job job;
    job.run = compose_unit;
    job.context = &c;
    job.units = units;
    job.owners = owners;
    job.beside = marks_meters_draw;
    job.beside_context = &c;
    job.timed = false;
    // A thread held up (by the cloud, or by a group of many marks) loses its next groups to
    // threads that are done.
    job.late_ns = 10000;
    // The groups' costs vary with what each looks over: a thread out of units takes those the
    // others have not started, the last first.
    job.share_queued = true;
    brain_workers_run(workers, job);
    // With the weather missing the stipple reports, after the meters.
    if (c.stipple && w.weather == nullptr) weather_stipple_draw(w, views.map);
  } else {
    // The Terrain reads the marks from the Map, before the stipple covers any.
    if (c.map_beings) map_beings_draw(w, views, c.frame_time, nullptr);
    meters_draw_erased(c);
    if (c.terrain) {
      const being& b = w.beings[s];
      terrain_picture_begin(c.picture, terrain_kernel::avx2, landscape_topography(*w.land),
                            views.map, b.facing, b.location_x / 64, b.location_y / 64);
      terrain_picture_draw(c.picture, views.terrain, 0, terrain_groups);
    }
    if (c.stipple) weather_stipple_draw(w, views.map);
    brain_drawing_choose(c, brain);
    if (c.brain == brain_drawing::being) {
      brain_changed_rows(w, static_cast<std::uint32_t>(s), c.rows);
      brain_cloud_draw(c.rows, view.tilt, view.spin, c.rate, pixel_pen_mono(views.brain));
    }
  }
  // An error the meters or the stipple reported takes the Brain window from a brain drawn
  // beside them.
  if (brain && c.brain != brain_drawing::errors && w.report.errors.error_count != 0) {
    brain_drawing_choose(c, brain);
  }
  if (c.brain == brain_drawing::errors) error_lines_draw(w.report.errors, views.brain);
  if (c.brain == brain_drawing::being) view.spin = (view.spin + 2) & 255;
}

void about_toggle(brain_view_state& view, std::uint8_t* brain, const char* platform_name,
                  const char* interface_name) {
  if (view.about_shown == 1) {
    view.about_shown = 0;
    return;
  }
  bytes_erase(brain, brain_image_bytes);
  const pixel_pen pen = pixel_pen_mono(brain);
  for (std::uint32_t i = 0; i < about_line_count; ++i) {
    const about_line& line = about_lines[i];
    if (line.text != nullptr) {
      text_render(line.text, line.x, line.y, pen);
    } else {
      const char* name = i == 2 ? platform_name : interface_name;
      if (name != nullptr) name_render(name, line.x, line.y, pen);
    }
  }
  view.about_shown = 1;
}

std::int32_t view_geometry(const view_buffers& views, std::uint32_t view, view_placement& out) {
  switch (view) {
    case 0:
      out = {views.meters, image_kind::mono_meters, 10, 50, 256, 50};
      return 0;
    case 1:
      out = {views.brain, image_kind::mono_brain, 10, 428, 256, 256};
      return 0;
    case 2:
      out = {views.terrain, image_kind::indexed, 286, 136, 256, 256};
      return 0;
    case 3:
      out = {views.map, image_kind::indexed, 10, 136, 256, 256};
      return 0;
    default:
      return -1;
  }
}
