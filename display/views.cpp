#include "display/views.h"

#include <cstring>

#include "beings/being.h"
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

namespace {

// The Map's land and beings: the heights, then every being in slot order, in the colour of
// whether the selected being sees it.
void map_beings_draw(const world& w, const view_buffers& views, std::uint32_t frame_time) {
  const std::int32_t s = w.selected_being;
  bytes_copy(landscape_topography(*w.land), views.map, indexed_image_bytes);
  indexed_ink ink = {views.map, ink_being_seen};
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    const std::int32_t seen =
        line_of_sight(w, static_cast<std::uint32_t>(s), b.location_x, b.location_y);
    ink.index = static_cast<std::uint8_t>(ink_being_unseen + seen);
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

// What the Brain window shows this frame, decided before any drawing starts.
enum class brain_drawing : std::uint8_t { none, errors, being };

// The selected brain is read and drawn in this many parts, each into a buffer of its own.
constexpr std::uint32_t brain_row_parts = 4;
constexpr std::uint32_t brain_rows = brain_cell_count / 32;

// One frame's drawing after the meters and the Map's land and beings: one round of units that
// each write bytes of their own, on the workers and the caller, then what is left on the
// caller. The meters come first, as they always have: drawing them may report an error, which
// the Brain view of the same frame shows.
//   - the Terrain reads the being marks from the Map, so the Map is finished first; the
//     weather stipple would cover marks, so it comes after the Terrain, or beside it while the
//     Terrain reads a copy of the Map as it was.
//   - the units: the Terrain's groups of columns (side by side), the parts of the brain (their
//     rows of changed cells read and drawn on erased buffers) and the stipple, on the caller,
//     whose caches hold the Map it has just drawn.
//   - after the round: the stipple if it was not in it, and the Brain view: the error lines,
//     or the brain's parts joined and the rate line (or, with no threads to share, the whole
//     brain drawn at once).
struct compose_work {
  const world* w;
  const view_buffers* views;
  const brain_view_state* view;
  std::int32_t selected;
  std::int32_t rate;
  brain_drawing brain;
  bool stipple;  // in the round
  std::uint32_t terrain_units;  // 0 or terrain_groups
  std::uint32_t part_units;     // 0 or brain_row_parts
  std::uint32_t stipple_unit;   // past the units without the stipple
  std::uint32_t units;
  terrain_picture picture;
  indexed_ink ink;
  std::uint8_t owners[brain_units_most];
  std::uint32_t rows[brain_rows];
  std::uint8_t brain_parts[brain_row_parts][brain_image_bytes];
};

// The parts were drawn on erased buffers, so and-ing them over the erased view is the whole
// cloud.
void brain_parts_join(std::uint8_t* brain, const std::uint8_t (*parts)[brain_image_bytes]) {
  for (std::uint32_t i = 0; i < brain_image_bytes; ++i) {
    std::uint8_t joined = brain[i];
    for (std::uint32_t k = 0; k < brain_row_parts; ++k) joined &= parts[k][i];
    brain[i] = joined;
  }
}

void compose_unit(void* context, std::uint32_t unit) {
  compose_work& c = *static_cast<compose_work*>(context);
  if (unit < c.terrain_units) {
    terrain_picture_draw(c.picture, c.views->terrain, static_cast<std::int32_t>(unit), 1);
  } else if (unit < c.terrain_units + c.part_units) {
    constexpr std::uint32_t part_rows = brain_rows / brain_row_parts;
    const std::uint32_t part = unit - c.terrain_units;
    brain_changed_rows_part(brain_kernel_best(), *c.w, static_cast<std::uint32_t>(c.selected),
                            part * part_rows, part_rows, c.rows);
    bytes_erase(c.brain_parts[part], brain_image_bytes);
    brain_cloud_cells_draw(c.rows, part * part_rows, part_rows, c.view->tilt, c.view->spin,
                           pixel_pen_mono(c.brain_parts[part]));
  } else if (unit == c.stipple_unit) {
    map_draw_weather_indexed(*c.w->weather, c.ink);
  }
}

// Gives each unit to one of `participants` threads so that the busiest has little to do, by
// rough costs. Units 0 .. run - 1 lie side by side in one buffer; they go in order, a stretch
// to each thread, the same every frame, so that a thread writes the same bytes frame after
// frame and neighbouring threads share as few cache lines as can be. Unit `caller_unit`, if
// there is one, is the caller's. The others, the dearest first, each go to the thread with the
// least so far, from the last.
void owners_plan(std::uint8_t* owners, const std::uint32_t* costs, std::uint32_t units,
                 std::uint32_t run, std::uint32_t caller_unit, std::uint32_t participants) {
  std::uint32_t load[brain_threads_most] = {};
  bool given[brain_units_most] = {};
  std::uint32_t total = 0;
  for (std::uint32_t u = 0; u < units; ++u) total += costs[u];
  if (caller_unit < units) {
    owners[caller_unit] = 0;
    load[0] = costs[caller_unit];
    given[caller_unit] = true;
  }
  for (std::uint32_t n = run; n < units; ++n) {
    std::uint32_t dearest = units;
    for (std::uint32_t u = run; u < units; ++u)
      if (!given[u] && (dearest == units || costs[u] > costs[dearest])) dearest = u;
    if (dearest == units) break;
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
  for (std::uint32_t u = 0; u < run; ++u) {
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

  if (s != -1 && (flags & refresh_meters) != 0) {
    bytes_erase(views.meters, meters_image_bytes);
    meters_draw(w, views.meters);
  }
  if (map_or_terrain && s != -1) map_beings_draw(w, views, clock.frame_time);

  compose_work c;
  c.w = &w;
  c.views = &views;
  c.view = &view;
  c.selected = s;
  c.rate = clock.being_steps_last;
  const bool stipple = weather_shown == 1 && map_or_terrain;
  c.ink = {views.map, ink_high_pressure};
  c.brain = brain_drawing::none;
  const bool brain = (flags & refresh_brain) != 0;
  if (brain) {
    if (w.report.errors.error_count != 0) view.about_shown = 0;
    if (view.about_shown == 0) bytes_erase(views.brain, brain_image_bytes);
    if (w.report.errors.error_count != 0) {
      c.brain = brain_drawing::errors;
    } else if (s != -1 && view.about_shown == 0) {
      c.brain = brain_drawing::being;
    }
  }
  const std::uint32_t participants = brain_workers_threads(workers);
  c.terrain_units = 0;
  c.stipple = stipple;
  if ((flags & refresh_terrain) != 0) {
    if (s == -1) {
      bytes_erase(views.terrain, indexed_image_bytes);
    } else {
      // With threads to share the work, the stipple is drawn beside the Terrain, which reads
      // the marks from a copy of the Map in the workers' scratch (a few microseconds, where
      // the caller's caches hold it); alone, after it.
      static_assert(brain_workers_scratch_bytes >= indexed_image_bytes);
      std::uint8_t* map_before = stipple && participants > 1 ? workers->scratch : nullptr;
      if (map_before != nullptr) std::memcpy(map_before, views.map, indexed_image_bytes);
      c.stipple = map_before != nullptr;
      const being& b = w.beings[s];
      terrain_picture_begin(c.picture, terrain_kernel::avx2, landscape_topography(*w.land),
                            map_before != nullptr ? map_before : views.map, b.facing,
                            b.location_x / 64, b.location_y / 64);
      c.terrain_units = static_cast<std::uint32_t>(terrain_groups);
    }
  }
  // Alone, the caller draws the brain straight into its view after the round.
  c.part_units = c.brain == brain_drawing::being && participants > 1 ? brain_row_parts : 0;
  c.units = c.terrain_units + c.part_units;
  c.stipple_unit = c.stipple ? c.units++ : brain_units_most;

  // Rough costs in tenths of a microsecond, as measured on a 22-being island.
  std::uint32_t costs[brain_units_most];
  for (std::uint32_t u = 0; u < c.units; ++u) {
    costs[u] = u < c.terrain_units ? 60 : u < c.terrain_units + c.part_units ? 55 : 150;
  }
  owners_plan(c.owners, costs, c.units, c.terrain_units, c.stipple_unit, participants);
  brain_job job;
  job.run = compose_unit;
  job.context = &c;
  job.units = c.units;
  job.owners = c.owners;
  job.timed = false;
  brain_workers_run(workers, job);

  if (stipple && !c.stipple) map_draw_weather_indexed(*w.weather, c.ink);
  if (c.brain == brain_drawing::errors) {
    error_lines_draw(w.report.errors, views.brain);
  } else if (c.brain == brain_drawing::being) {
    if (c.part_units != 0) {
      brain_parts_join(views.brain, c.brain_parts);
      brain_rate_line_draw(c.rate, pixel_pen_mono(views.brain));
    } else {
      brain_changed_rows(w, static_cast<std::uint32_t>(s), c.rows);
      brain_cloud_draw(c.rows, view.tilt, view.spin, c.rate, pixel_pen_mono(views.brain));
    }
    view.spin = (view.spin + 2) & 255;
  }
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
