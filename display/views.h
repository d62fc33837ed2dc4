// The composition of the four views: once a frame, the views whose refresh bits are set are
// redrawn from the world, each with its drawer and pen. The view buffers are the caller's (the
// world block holds them); nothing here keeps state of its own.
//   - bits: 1 meters, 2 brain, 4 terrain, 8 map (beings/refresh_flags.h); a view whose bit is
//     clear is left exactly as it was.
//   - the Map is rebuilt (the topography, then the beings) before the Terrain reads the being
//     marks from it, and the weather stipple is drawn after, so it never shows in the Terrain.
//   - the Brain view shows the error list while it holds errors, else the selected being's
//     brain, else stays blank; while the about text is up (and no error) it is left alone.
#pragma once

#include <cstdint>

#include "beings/control.h"
#include "beings/world_record.h"
#include "display/pixel.h"

struct brain_workers;

// The four view buffers: meters 1600 bytes, brain 8192, terrain and map 65536 each.
struct view_buffers {
  std::uint8_t* meters;
  std::uint8_t* brain;
  std::uint8_t* terrain;
  std::uint8_t* map;
};

// What a frame's composition reads besides the world: the pulse of the speech marks
// (sixtieths of a second) and the rate the Brain view shows (being-cycles of the last
// ten-second period).
struct compose_clock {
  std::uint32_t frame_time;
  std::int32_t being_steps_last;
};

// Redraws the views of `flags` (only the low four bits are read); weather_shown 1 draws the
// high-pressure stipple on the Map (with the weather missing, each of its cells reports
// "Weather Unset" instead, before the Brain window is chosen). Advances view.spin by 2 when the
// brain is drawn. With `workers`, their threads draw beside the caller (the same bytes on any
// number); none: the caller alone. The workers must be idle, as between two cycles.
void views_compose(const world& w, const view_buffers& views, brain_view_state& view,
                   compose_clock clock, std::uint8_t flags, std::uint8_t weather_shown,
                   brain_workers* workers = nullptr);

// The About command: with the text up, only takes it down (the next brain drawing erases it);
// otherwise writes the about text over the brain buffer, naming the platform and the
// interface, and puts it up.
void about_toggle(brain_view_state& view, std::uint8_t* brain, const char* platform_name,
                  const char* interface_name);

// The lines of the about text; the version line is the text the save header carries.
constexpr std::uint32_t about_line_count = 12;
struct about_line {
  const char* text;  // none for the platform and interface lines, which the caller names
  std::int32_t x;
  std::int32_t y;
};
extern const about_line about_lines[about_line_count];

// Where a host places a view and how to read its buffer.
struct view_placement {
  std::uint8_t* buffer;
  image_kind kind;
  std::int32_t left;
  std::int32_t top;
  std::int32_t width;
  std::int32_t height;
};

// 0 and the placement of view 0..3 (meters, brain, terrain, map; the four do not overlap);
// -1 for any other number, with `out` untouched.
std::int32_t view_geometry(const view_buffers& views, std::uint32_t view, view_placement& out);
