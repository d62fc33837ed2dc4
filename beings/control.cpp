#include "beings/control.h"

#include "beings/being.h"
#include "beings/being_cycle.h"

namespace {

constexpr std::int64_t pick_radius_squared = 31;  // about 5.5 map cells

// The selected being, or none when nothing live is selected. A world read from a file with no
// beings keeps selection 0 until its first cycle; that slot holds no being to move or turn,
// while the commands that move no being (tilt, pick, next and previous) still work.
being* selected_being_record(const world& w) {
  if (w.selected_being < 0 || static_cast<std::uint32_t>(w.selected_being) >= w.number_beings) {
    return nullptr;
  }
  return &w.beings[w.selected_being];
}

// A map cell in location units, held at the edges rather than wrapped.
std::uint16_t location_from_cell(std::int64_t cell) {
  const std::int64_t units = cell * 64;
  return static_cast<std::uint16_t>(units < 0                ? 0
                                    : units > location_limit ? location_limit
                                                             : units);
}

std::uint8_t map_press(world& w, being* b, std::int32_t x, std::int32_t y,
                       std::int32_t control_held) {
  if (control_held != 0) {
    if (b == nullptr) return 0;
    b->location_x = location_from_cell(x);
    b->location_y = location_from_cell(y);
    return refresh_moving;
  }
  // The nearest being within the pick radius; on equal distances the lower slot wins. Pointer
  // positions may lie far outside the view while the button is held, hence 64-bit squares.
  std::int32_t best = w.selected_being;
  std::int64_t best_distance = pick_radius_squared;
  for (std::uint32_t j = 0; j < w.number_beings; ++j) {
    const std::int64_t dx = std::int64_t{w.beings[j].location_x >> 6} - x;
    const std::int64_t dy = std::int64_t{w.beings[j].location_y >> 6} - y;
    const std::int64_t distance = dx * dx + dy * dy;
    if (distance < best_distance) {
      best = static_cast<std::int32_t>(j);
      best_distance = distance;
    }
  }
  if (best == w.selected_being) return 0;
  w.selected_being = best;
  return refresh_moving;
}

}  // namespace

std::int32_t pointer_zone(std::uint32_t view, std::int32_t x, std::int32_t y, std::int32_t force) {
  const bool inside = x >= 0 && x <= 255 && y >= 0 && y <= 255;
  if (!inside && force == 0) return zone_outside;
  if (view == view_terrain) {
    // The diagonals cut the square into four triangles; points on a diagonal fall to the side
    // where s <= 0 or d <= 0.
    const std::int64_t s = std::int64_t{x} + y - 256;
    const std::int64_t d = std::int64_t{x} - y;
    if (s > 0) return d > 0 ? zone_terrain_right : zone_terrain_bottom;
    return d > 0 ? zone_terrain_top : zone_terrain_left;
  }
  if (view == view_brain) return y < 128 ? zone_brain_upper : zone_brain_lower;
  return zone_other;
}

std::uint8_t pointer_command(world& w, brain_view_state& view_state, std::uint32_t view,
                             std::int32_t x, std::int32_t y, std::int32_t control_held) {
  if (view == view_brain && view_state.about_shown != 0) {
    view_state.about_shown = 0;
    return refresh_all;
  }
  if (w.selected_being < 0) return 0;
  being* b = selected_being_record(w);

  if (view == view_map) return map_press(w, b, x, y, control_held);
  if (view != view_brain && view != view_terrain) return 0;

  const std::int32_t zone = pointer_zone(view, x, y, 1);
  if (b == nullptr && zone != zone_brain_lower && zone != zone_brain_upper) return 0;
  switch (zone) {
    case zone_terrain_bottom:
      being_nudge(*b, -32, nudge_kind::advance);
      return refresh_moving;
    case zone_terrain_top:
      being_nudge(*b, 32, nudge_kind::advance);
      return refresh_moving;
    case zone_terrain_left:
      being_nudge(*b, 1, nudge_kind::turn);
      return refresh_moving;
    case zone_terrain_right:
      being_nudge(*b, -1, nudge_kind::turn);
      return refresh_moving;
    case zone_brain_lower:
      view_state.tilt = (view_state.tilt + 255) & 255;
      return 0;
    case zone_brain_upper:
      view_state.tilt = (view_state.tilt + 1) & 255;
      return 0;
    default:
      return 0;
  }
}

std::uint8_t key_command(world& w, brain_view_state&, std::uint32_t view, std::int32_t key_code) {
  if (w.selected_being < 0) return 0;
  being* b = selected_being_record(w);
  const bool selects = key_code == key_up + key_control || key_code == key_down + key_control;
  if (selects ? w.number_beings == 0 : b == nullptr) return 0;

  switch (key_code) {
    case key_left:
    case key_right:
    case key_up:
    case key_down:
      if (view == view_map) {
        // 0 south, 1 north, 2 east, 3 west: 100 units along a map axis.
        being_nudge(*b, key_down - key_code, nudge_kind::axis);
      } else if (key_code == key_left || key_code == key_right) {
        being_nudge(*b, key_code == key_left ? 1 : -1, nudge_kind::turn);
      } else {
        being_nudge(*b, key_code == key_up ? 32 : -32, nudge_kind::advance);
      }
      return refresh_moving;
    case key_left + key_control:
      being_nudge(*b, 1, nudge_kind::turn);
      return refresh_moving;
    case key_right + key_control:
      being_nudge(*b, -1, nudge_kind::turn);
      return refresh_moving;
    case key_up + key_control:
      w.selected_being = static_cast<std::int32_t>(
          (static_cast<std::uint32_t>(w.selected_being) + 1) % w.number_beings);
      return refresh_moving;
    case key_down + key_control:
      w.selected_being = static_cast<std::int32_t>(
          (static_cast<std::uint32_t>(w.selected_being) + w.number_beings - 1) % w.number_beings);
      return refresh_moving;
    default:
      return 0;
  }
}
