/*
 * Draws the world's views into the simulation's buffers and turns them into PNG pictures, either
 * one per view or a sheet with the views placed on a plain background. Composing comes first and
 * changes the buffers; the pixel and encoding steps then only read them. Indexed views hold a byte
 * per pixel, coloured through the desktop palette, while the others are black and white. Pictures
 * can be handed back as bytes or written to a folder, and the numbered sheets go straight to disk.
 */
#include "cli/snapshot.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "beings/control.h"
#include "cli/messages.h"
#include "display/palette.h"
#include "display/pixel.h"
#include "display/views.h"
#include "io/disk_file.h"
#include "io/path_quote.h"
#include "io/png_image.h"
#include "world/world_frame.h"

namespace {

constexpr std::uint8_t all_views = refresh_meters | refresh_brain | refresh_terrain | refresh_map;
// Subtracted from each view's top, so a window at 50 lands on sheet row 50 - 40 = 10.
constexpr std::int32_t sheet_top = 40;  // the windows start 50 down; keep a margin of 10
constexpr std::uint8_t sheet_background = 192;

// Asks for all the views with a fresh brain view state, so no view state has to be kept between
// snapshots. Call it before anything that reads the view buffers.
void views_compose_for_snapshot(simulation& sim) {
  brain_view_state view = brain_view_start;
  views_compose(sim.w, world_view_buffers(sim), view, compose_clock{0, sim.engine.being_steps_last},
                all_views, 1);
}

struct desktop_colours {
  png_colour entries[256];
};

desktop_colours desktop_colours_make() {
  palette p;
  palette_build_desktop(p);
  desktop_colours colours;
  for (std::uint32_t i = 0; i < 256; ++i) {
    // PNG entries have 8 bits a channel, so the high byte of each palette value is kept: 0xC0C0 >>
    // 8 = 0xC0.
    colours.entries[i] = {static_cast<std::uint8_t>(p.entries[i].red >> 8),
                          static_cast<std::uint8_t>(p.entries[i].green >> 8),
                          static_cast<std::uint8_t>(p.entries[i].blue >> 8)};
  }
  return colours;
}

std::int32_t picture_write(const std::string& path, const png_picture& picture) {
  std::vector<std::uint8_t> bytes;
  // Encoding is finished before the disk is touched, so a picture that cannot be encoded leaves an
  // old file as it was.
  if (png_encode(picture, bytes) != 0) {
    message_print(path_quote(path) + ": cannot encode the picture");
    return -1;
  }
  disk_problem problem;
  if (disk_file_write(path.c_str(), bytes.data(), bytes.size(), problem) != 0) {
    message_print(path_quote(path) + ": " + disk_problem_text(problem));
    return -1;
  }
  return 0;
}

std::int32_t sheet_write(const simulation& sim, const std::string& path) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sheet_width) * sheet_height * 3);
  snapshot_sheet_pixels(sim, rgb.data());
  return picture_write(path, png_picture{png_pixels::rgb, sheet_width, sheet_height, rgb.data(),
                                         sheet_width * 3u, nullptr, 0});
}

}  // namespace

// The caller provides sheet_width * sheet_height * 3 bytes and must have composed the views
// already; this only copies what the buffers hold.
void snapshot_sheet_pixels(const simulation& sim, std::uint8_t* rgb) {
  const desktop_colours colours = desktop_colours_make();
  for (std::size_t i = 0; i < static_cast<std::size_t>(sheet_width) * sheet_height * 3; ++i)
    rgb[i] = sheet_background;
  const view_buffers views = world_view_buffers(sim);
  for (std::uint32_t v = 0; v < 4; ++v) {
    view_placement place;
    // A view that has no geometry is left out, and its place keeps the background colour.
    if (view_geometry(views, v, place) != 0) continue;
    for (std::int32_t y = 0; y < place.height; ++y) {
      // Row y of a view starts (top - 40 + y) full sheet rows down and `left` pixels in, at 3
      // bytes a pixel. Nothing is clipped, so each placement must lie inside the sheet and not
      // above sheet_top.
      std::uint8_t* row = rgb + (static_cast<std::size_t>(place.top - sheet_top + y) * sheet_width +
                                 static_cast<std::size_t>(place.left)) *
                                    3;
      for (std::int32_t x = 0; x < place.width; ++x) {
        png_colour c;
        if (place.kind == image_kind::indexed) {
          // Buffer rows are 256 bytes apart whatever the view's width: x = 3, y = 2 reads byte 3 +
          // 512 = 515.
          c = colours.entries[place.buffer[x + 256 * y]];
        } else {
          const bool background = pixel_mono_is_background(
              place.buffer, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
          const std::uint8_t level = background ? 255 : 0;
          c = {level, level, level};
        }
        row[3 * x] = c.red;
        row[3 * x + 1] = c.green;
        row[3 * x + 2] = c.blue;
      }
    }
  }
}

std::int32_t snapshot_folder_make(const std::string& directory) {
  std::error_code failure;
  // With the error code given, a file system failure is reported there and not thrown. A folder
  // that already exists is no failure.
  std::filesystem::create_directories(directory, failure);
  if (failure) {
    message_print(path_quote(directory) +
                  ": cannot make the snapshot folder: " + failure.message());
    return -1;
  }
  return 0;
}

const char* snapshot_picture_name(std::uint32_t picture) {
  static const char* const names[snapshot_picture_count] = {"meters.png", "brain.png",
                                                            "terrain.png", "map.png", "sheet.png"};
  return picture < snapshot_picture_count ? names[picture] : "";
}

std::int32_t snapshot_picture_encode(simulation& sim, std::uint32_t picture,
                                     std::vector<std::uint8_t>& bytes, std::string& failure) {
  // The views are composed anew on each call, so a picture needs no earlier call and shows the
  // world as it stands now.
  views_compose_for_snapshot(sim);
  // A picture number above 4 enters neither branch and so ends as a failure.
  std::int32_t encoded = -1;
  if (picture == 4) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sheet_width) * sheet_height * 3);
    snapshot_sheet_pixels(sim, rgb.data());
    encoded = png_encode(png_picture{png_pixels::rgb, sheet_width, sheet_height, rgb.data(),
                                     sheet_width * 3u, nullptr, 0},
                         bytes);
  } else if (picture < 4) {
    const desktop_colours colours = desktop_colours_make();
    const view_buffers views = world_view_buffers(sim);
    view_placement place;
    view_geometry(views, picture, place);
    const bool indexed = place.kind == image_kind::indexed;
    // A row takes 256 bytes at one byte per pixel, or 32 at one bit per pixel, since 256 / 8 = 32.
    // Only the indexed form carries a palette.
    const png_picture image = {indexed ? png_pixels::indexed : png_pixels::mono,
                               static_cast<std::uint32_t>(place.width),
                               static_cast<std::uint32_t>(place.height),
                               place.buffer,
                               indexed ? 256u : 32u,
                               indexed ? colours.entries : nullptr,
                               indexed ? 256u : 0u};
    encoded = png_encode(image, bytes);
  }
  if (encoded != 0) failure = "cannot encode the picture";
  return encoded;
}

std::int32_t snapshot_write(simulation& sim, const std::string& directory) {
  if (snapshot_folder_make(directory) != 0) return -1;
  const std::filesystem::path folder(directory);
  // One failed picture does not stop the others; the result remembers that something failed.
  std::int32_t result = 0;
  for (std::uint32_t k = 0; k < snapshot_picture_count; ++k) {
    const std::string path = (folder / snapshot_picture_name(k)).string();
    std::vector<std::uint8_t> bytes;
    std::string failure;
    disk_problem problem;
    if (snapshot_picture_encode(sim, k, bytes, failure) != 0) {
      message_print(path_quote(path) + ": " + failure);
      result = -1;
    } else if (disk_file_write(path.c_str(), bytes.data(), bytes.size(), problem) != 0) {
      message_print(path_quote(path) + ": " + disk_problem_text(problem));
      result = -1;
    }
  }
  return result;
}

std::int32_t snapshot_sheet_write(simulation& sim, const std::string& path) {
  // The sheet is built from the buffers, so without this step it would show whatever they held
  // before.
  views_compose_for_snapshot(sim);
  return sheet_write(sim, path);
}

std::string snapshot_sheet_name(std::uint64_t cycle, std::uint64_t last_cycle) {
  // Padding to the width of the last cycle makes the names sort in cycle order: cycle 50 of 1000
  // gives sheet-0050.png. A cycle with more digits than the last one is kept whole.
  const std::size_t width = std::to_string(last_cycle).size();
  std::string digits = std::to_string(cycle);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return "sheet-" + digits + ".png";
}
