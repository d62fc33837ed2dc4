/*
 * Draws the simulation's four views and copies them into RGB arrays keyed by name. views_pictures
 * has the views composed into the simulation's buffers, then finds each one's placement and hands
 * it to picture_make, which turns palette entries or single bits into three bytes a pixel.
 */
#include "python/world_views.h"

#include <pybind11/numpy.h>

#include "beings/control.h"
#include "display/palette.h"
#include "display/pixel.h"
#include "display/views.h"
#include "world/world_frame.h"

namespace py = pybind11;

namespace {

constexpr std::uint8_t all_views = refresh_meters | refresh_brain | refresh_terrain | refresh_map;

py::array picture_make(const view_placement& place, const palette& colours) {
  py::array_t<std::uint8_t> picture({place.height, place.width, 3});
  // Unchecked access skips the index tests, so the loops below must stay within the shape given
  // above.
  auto pixels = picture.mutable_unchecked<3>();
  for (std::int32_t y = 0; y < place.height; ++y) {
    for (std::int32_t x = 0; x < place.width; ++x) {
      std::uint8_t rgb[3];
      if (place.kind == image_kind::indexed) {
        // Rows of an indexed buffer lie 256 bytes apart whatever the view's width. Palette
        // channels keep only their high byte, so 65535 becomes 255.
        const palette_entry& c = colours.entries[place.buffer[x + 256 * y]];
        rgb[0] = static_cast<std::uint8_t>(c.red >> 8);
        rgb[1] = static_cast<std::uint8_t>(c.green >> 8);
        rgb[2] = static_cast<std::uint8_t>(c.blue >> 8);
      } else {
        const bool background = pixel_mono_is_background(
            place.buffer, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        rgb[0] = rgb[1] = rgb[2] = background ? 255 : 0;
      }
      for (int c = 0; c < 3; ++c) pixels(y, x, c) = rgb[c];
    }
  }
  return picture;
}

}  // namespace

py::dict views_pictures(simulation& sim, bool weather_shown) {
  brain_view_state view = brain_view_start;
  const view_buffers buffers = world_view_buffers(sim);
  views_compose(sim.w, buffers, view, compose_clock{0, sim.engine.being_steps_last}, all_views,
                weather_shown ? 1 : 0);
  palette colours;
  palette_build_desktop(colours);
  py::dict pictures;
  // Listed by view number, as view_geometry takes it; a view it refuses gets no key in the dict.
  const char* const names[4] = {"meters", "brain", "terrain", "map"};
  for (std::uint32_t v = 0; v < 4; ++v) {
    view_placement place;
    if (view_geometry(buffers, v, place) != 0) continue;
    pictures[names[v]] = picture_make(place, colours);
  }
  return pictures;
}
