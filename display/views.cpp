#include "display/views.h"

#include "beings/being.h"
#include "beings/brain_cells.h"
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

// Only which cells changed is read from the brain's owner, a bit a cell: 4 KiB on the stack.
void brain_of_being_draw(const world& w, std::uint32_t slot, const brain_view_state& view,
                         std::int32_t rate, std::uint8_t* brain) {
  std::uint32_t rows[brain_cell_count / 32];
  brain_changed_rows(w, slot, rows);
  brain_cloud_draw(rows, view.tilt, view.spin, rate, pixel_pen_mono(brain));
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
                   compose_clock clock, std::uint8_t flags, std::uint8_t weather_shown) {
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
  if ((flags & refresh_terrain) != 0) {
    if (s == -1) {
      bytes_erase(views.terrain, indexed_image_bytes);
    } else {
      const being& b = w.beings[s];
      terrain_draw(views.terrain, landscape_topography(*w.land), views.map, b.facing,
                   b.location_x / 64, b.location_y / 64);
    }
  }
  if (weather_shown == 1 && map_or_terrain) {
    indexed_ink ink = {views.map, ink_high_pressure};
    map_draw_weather(*w.weather, pixel_pen_indexed(ink));
  }
  if ((flags & refresh_brain) != 0) {
    const error_list& errors = w.report.errors;
    if (errors.error_count != 0) view.about_shown = 0;
    if (view.about_shown == 0) bytes_erase(views.brain, brain_image_bytes);
    if (errors.error_count != 0) {
      error_lines_draw(errors, views.brain);
    } else if (s != -1 && view.about_shown == 0) {
      brain_of_being_draw(w, static_cast<std::uint32_t>(s), view, clock.being_steps_last,
                          views.brain);
      view.spin = (view.spin + 2) & 255;
    }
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
